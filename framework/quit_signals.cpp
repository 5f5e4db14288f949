#include "framework/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace fw {

namespace {

int signalPipe[2] = {-1, -1};
// Set by the first quit signal; the second one, on any thread, ends the process at once.
std::atomic<int> signalled{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

struct QuitState {
    std::function<void()> action;
    bool pending = false; // a signal came before the action was set
    bool ran = false;
};

QuitState &state() {
    static QuitState s;
    return s;
}

void OnSignal(int sig) {
    if (signalled.exchange(1)) ::_exit(128 + sig);
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

void RunAction() {
    QuitState &s = state();
    if (s.ran) return;
    if (!s.action) {
        s.pending = true;
        return;
    }
    s.ran = true;
    s.action();
}

} // namespace

void InstallQuitSignals() {
    static QSocketNotifier *notifier = nullptr;
    if (signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        // The quit signals never interrupt each other's handler on one thread.
        sigemptyset(&sa.sa_mask);
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&sa.sa_mask, sig);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    }
    if (notifier || !QCoreApplication::instance()) return;
    // A signal that came before this waits in the pipe and is read once the loop runs.
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
        // From the event loop's next turn, so no handler is cut in the middle.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &RunAction, Qt::QueuedConnection);
    });
}

void SetQuitSignalAction(std::function<void()> action) {
    QuitState &s = state();
    s.action = std::move(action);
    if (s.pending && s.action) {
        s.pending = false;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &RunAction, Qt::QueuedConnection);
    }
}

void RequestQuit() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &RunAction, Qt::QueuedConnection);
}

} // namespace fw
