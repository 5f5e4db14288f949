#pragma once
// Calls to several programs on a bus sent together and waited for against one deadline:
// however many of them do not answer, a reading of the bus waits no longer than that.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <optional>
#include <vector>

namespace desktop {

class BusRound {
public:
    BusRound(QDBusConnection bus, QDeadlineTimer deadline);
    // Sends the call now; its answer is waited for at most until the deadline, and never
    // longer than one call to a window may take.
    int send(const QDBusMessage &call);
    // The answer, or the error a call without one in time gives (see Late()).
    QDBusMessage reply(int call);
    // The answer did not come in time, or no time was left to ask.
    static bool Late(const QDBusMessage &reply);
    // A call that ran out of time asked the program (and not one left unsent).
    static bool Asked(const QDBusMessage &reply);

private:
    QDBusConnection bus_;
    QDeadlineTimer deadline_;
    std::vector<std::optional<QDBusPendingCall>> calls_;
};

} // namespace desktop
