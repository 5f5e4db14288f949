#pragma once
// What the player-host tests run on: a private bus, a registry of their own with the real
// plug-in registered, the real sonvale-player-host and fake desktop players.
#include "tests/support/private_bus.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace wmptest {

// A fake MPRIS player process; send() waits until the player took the command.
class FakePlayer {
public:
    FakePlayer(const QProcessEnvironment &env, const QString &name, const QStringList &extra = {});
    ~FakePlayer();
    bool running() const { return ready_; }
    bool send(const QString &command);
    void quit();

private:
    bool waitFor(const QByteArray &word);
    QProcess p_;
    bool ready_ = false;
};

class HostWorld {
public:
    HostWorld();
    ~HostWorld();
    // Starts the bus and registers the plug-in; false with the reason when it cannot.
    bool setUp(QString *whyNot);

    QProcessEnvironment environment() const;
    // The real host on the private bus; waits until it is ready.
    bool startHost();
    void stopHost(); // SIGTERM, then wait
    bool hostRunning() const;
    // Everything the host wrote to its standard error so far.
    QString hostLog();
    std::unique_ptr<FakePlayer> player(const QString &name, const QStringList &extra = {});
    // Runs sonvale-regsvr with these arguments; its exit status.
    int regsvr(const QStringList &args);

    // The value the plug-in published (read in this process), "<missing>" without one.
    QString value(const QString &name) const;
    // Waits until value(name) is text.
    bool waitForValue(const QString &name, const QString &text, int ms = 5000) const;
    // Whether a peer of the desktop interface shows the player's window now.
    bool playerWindowShown();

    testsupport::PrivateBus bus;
    QTemporaryDir registry;

private:
    std::unique_ptr<QProcess> host_;
    QString log_;
};

} // namespace wmptest
