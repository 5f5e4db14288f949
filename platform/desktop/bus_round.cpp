#include "platform/desktop/bus_round.h"
#include <QThread>

namespace desktop {

namespace {

constexpr char kNoTimeLeft[] = "org.sonvale.Desktop1.Error.NoTimeLeft";
constexpr char kStillWaiting[] = "org.sonvale.Desktop1.Error.StillWaiting";

QString BusNameOf(const QString &key) {
    return key.left(key.indexOf(u'\n'));
}

} // namespace

void CallsInFlight::keepPrograms(const QStringList &busNames) {
    for (auto it = calls_.begin(); it != calls_.end();)
        it = busNames.contains(BusNameOf(it.key())) ? std::next(it) : calls_.erase(it);
}

BusRound::BusRound(QDBusConnection bus, QDeadlineTimer deadline, CallsInFlight &inFlight)
    : bus_(std::move(bus)), deadline_(deadline), inFlight_(inFlight) {}

BusRound::~BusRound() {
    for (Entry &e : entries_)
        if (e.state == State::Sent && !e.read && !e.call->isFinished())
            inFlight_.calls_.insert(e.key, CallsInFlight::Call{*e.call, e.expires});
}

int BusRound::send(const QString &key, const QDBusMessage &call) {
    Entry e;
    e.key = key;
    if (const auto it = inFlight_.calls_.find(key); it != inFlight_.calls_.end()) {
        if (it->expires.hasExpired()) {
            inFlight_.calls_.erase(it);
        } else if (it->call.isFinished()) {
            e.state = State::Carried;
            e.call = it->call;
            inFlight_.calls_.erase(it);
        } else {
            e.state = State::Waiting;
        }
    }
    if (e.state == State::Unsent && !deadline_.hasExpired() && bus_.isConnected()) {
        e.state = State::Sent;
        e.call = bus_.asyncCall(call, CallsInFlight::kAnswerTimeoutMs);
        e.expires = QDeadlineTimer(CallsInFlight::kAnswerTimeoutMs);
    }
    entries_.push_back(std::move(e));
    return int(entries_.size()) - 1;
}

QDBusMessage BusRound::reply(int call) {
    Entry &e = entries_.at(std::size_t(call));
    e.read = true;
    switch (e.state) {
    case State::Unsent:
        return QDBusMessage::createError(QLatin1String(kNoTimeLeft), QStringLiteral("no time left in this poll"));
    case State::Waiting:
        return QDBusMessage::createError(QLatin1String(kStillWaiting),
                                         QStringLiteral("the call asked before is still going on"));
    case State::Carried:
        return e.call->reply();
    case State::Sent:
        break;
    }
    // The bus is read on a thread of its own, which finishes the call: waiting here needs no
    // event loop, and nothing else runs meanwhile.
    while (!e.call->isFinished() && !deadline_.hasExpired()) QThread::usleep(500);
    if (e.call->isFinished()) return e.call->reply();
    inFlight_.calls_.insert(e.key, CallsInFlight::Call{*e.call, e.expires});
    e.state = State::Waiting;
    return reply(call);
}

bool BusRound::Late(const QDBusMessage &reply) {
    return reply.type() == QDBusMessage::ErrorMessage &&
           (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
            reply.errorName() == QLatin1String(kNoTimeLeft) || reply.errorName() == QLatin1String(kStillWaiting));
}

} // namespace desktop
