#pragma once
// A part that a test starts for itself (a bus, a sound server, an HTTP server, a display) and
// that is installed but does not start within a generous limit fails the test, saying which
// part it was: a busy machine must not make a test quietly test less. Only a part the
// machine cannot have (not installed) lets the test skip.
#include <gtest/gtest.h>

#include <QString>

namespace testsupport {

// How long a part may take to start and answer, however busy the machine.
inline constexpr int kPartStartMs = 60000;

// Marks the running test failed with why; the caller then returns false as for a missing
// part, and the test's skip after that does not hide the failure.
inline void PartNotStarted(const QString &why) {
    ADD_FAILURE() << why.toStdString();
}

} // namespace testsupport
