#pragma once
// The private parts a test starts (an HTTP server on 127.0.0.1, a session bus), waited for
// as long as a busy machine may need: the test skips only where the machine lacks what the
// part needs, and fails, naming the part, when it did not start in that time.
#include "tests/support/http_test_server.h"
#include "tests/support/private_bus.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>

namespace webhosttest {

struct PartStart {
    bool ok = false;
    bool missing = false; // the machine lacks what the part needs
    QString why;
};

constexpr int kPartStartLimitMs = 120000;

inline PartStart StartHttp(testsupport::HttpTestServer &server, const QJsonObject &routes, bool tls = false) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (server.Start(routes, tls)) return {true, false, {}};
        const QString why = server.Error();
        if (why.endsWith(QLatin1String(" not found"))) return {false, true, why};
        if (t.elapsed() > kPartStartLimitMs)
            return {false, false, QStringLiteral("the private HTTP server did not start: ") + why};
    }
}

inline PartStart StartBus(testsupport::PrivateBus &bus) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        QString why;
        if (bus.start(&why)) return {true, false, {}};
        bus.stop();
        if (why.contains(QLatin1String("not installed"))) return {false, true, why};
        if (t.elapsed() > kPartStartLimitMs)
            return {false, false, QStringLiteral("the private session bus did not start: ") + why};
    }
}

} // namespace webhosttest

// In a test body: skips where the machine lacks the part, fails where it did not start.
#define ASSERT_PART_STARTS(start)                                                                            \
    do {                                                                                                     \
        const ::webhosttest::PartStart started_ = (start);                                                   \
        if (started_.missing) GTEST_SKIP() << started_.why.toStdString();                                    \
        ASSERT_TRUE(started_.ok) << started_.why.toStdString();                                              \
    } while (0)
