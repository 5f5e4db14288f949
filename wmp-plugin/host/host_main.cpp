// sonvale-player-host: stands in for the media player beside the desktop's MPRIS players,
// so the recorder's Media Player source works with them. Ends on SIGTERM or SIGINT.
#include "wmp-plugin/host/own_plugin.h"
#include "wmp-plugin/host/player_host.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonvale-player-host"));
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return 1;
    QSocketNotifier quitNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    wmp::RegisterOwnPluginWhenMissing(QCoreApplication::applicationDirPath());
    wmp::PlayerHost host(QDBusConnection::sessionBus());
    if (!host.start()) {
        std::fprintf(stderr, "sonvale-player-host: no session bus\n");
        return 1;
    }
    std::fprintf(stderr, "sonvale-player-host: ready\n");
    const int status = app.exec();
    host.shutDown();
    return status;
}
