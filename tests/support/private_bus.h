#pragma once
// A private session bus for one test: its own dbus-daemon (no service activation), stopped by
// its pid when the object goes. Tests skip when no dbus-daemon is installed; one that is
// installed but does not start in time fails the test (part_not_started.h).
#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Starts the daemon; false with a reason when it cannot.
    bool start(QString *whyNot = nullptr);
    // The last start found no dbus-daemon on this machine.
    bool missing() const { return m_missing; }
    // Closes this process's connections and stops the daemon by its pid (also done when the
    // object goes; for a run that ends without destroying it).
    void stop();
    QString address() const { return m_address; }
    // A connection of this process to the bus under its own connection name.
    QDBusConnection connect(const QString &connectionName) const;
    // The environment for a program that should use this bus as its session bus.
    QProcessEnvironment
    environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_daemon;
    QString m_address;
    QStringList m_connections;
    bool m_missing = false;
};

// Starts a helper program on this bus and waits for the line it prints when it is ready
// ("ready ..."); returns that line, or "" when it did not start or said nothing within the
// generous limit.
QString StartReadyHelper(QProcess &process, const QString &program, const QStringList &args,
                         const QProcessEnvironment &env);
// Starts the fake media player program owning count names, all playing, and stops it
// (SIGSTOP), so that it answers no call: frozen players on the bus. False when it did not start.
bool StartFrozenPlayers(QProcess &process, const QString &fakePlayer, int count, const QProcessEnvironment &env);
// Stops a helper started by StartReadyHelper.
void StopHelper(QProcess &process);

} // namespace testsupport
