#pragma once
// A private session bus for one test: a dbus-daemon of its own, stopped by its pid. Tests
// skip (never pass) when it cannot start.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class PrivateBus {
public:
    // Starts the daemon; address() is empty when it could not start.
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool running() const { return !address_.isEmpty(); }
    const QString &address() const { return address_; }
    // The environment of a process that uses this bus as its session bus.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

} // namespace testsupport

// In a test: skips it when no private bus could start.
#define SONVALE_REQUIRE_BUS(bus)                                                                             \
    do {                                                                                                     \
        if (!(bus).running()) GTEST_SKIP() << "no private dbus-daemon could start";                          \
    } while (0)
