#pragma once
// Calls to several programs on a bus sent together and waited for against one deadline:
// however many of them do not answer, a reading of the bus waits no longer than that. A call
// still unanswered then goes on, and the next reading that asks the same takes its answer
// instead of asking again: a program slower than a reading shows what it answered one reading
// late, and one that never answers has one call of each kind waiting, not one per reading.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QHash>
#include <optional>
#include <vector>

namespace desktop {

class CallsInFlight {
public:
    // A call goes on this long; an answer that comes later, or is not taken by then, is
    // dropped and the next reading asks again.
    static constexpr int kAnswerTimeoutMs = 10000;
    // Drops the calls to programs no longer among busNames.
    void keepPrograms(const QStringList &busNames);

private:
    friend class BusRound;
    struct Call {
        QDBusPendingCall call;
        QDeadlineTimer expires;
    };
    QHash<QString, Call> calls_; // by key
};

class BusRound {
public:
    BusRound(QDBusConnection bus, QDeadlineTimer deadline, CallsInFlight &inFlight);
    // Calls sent by this round and not answered go on in inFlight.
    ~BusRound();
    BusRound(const BusRound &) = delete;
    BusRound &operator=(const BusRound &) = delete;
    // key: the program's bus name, a line feed and what is asked. Takes the answer to the
    // call of that key still going on, or sends call now; its answer is waited for at most
    // until the deadline.
    int send(const QString &key, const QDBusMessage &call);
    // The answer, or the error a call without one in time gives (see Late()).
    QDBusMessage reply(int call);
    // No answer yet: none came in time, a call asked before is still going on, or no time
    // was left to ask.
    static bool Late(const QDBusMessage &reply);

private:
    enum class State { Unsent, Waiting, Sent, Carried };
    struct Entry {
        QString key;
        State state = State::Unsent;
        std::optional<QDBusPendingCall> call;
        QDeadlineTimer expires;
        bool read = false;
    };
    QDBusConnection bus_;
    QDeadlineTimer deadline_;
    CallsInFlight &inFlight_;
    std::vector<Entry> entries_;
};

} // namespace desktop
