#include "platform/desktop/bus_round.h"
#include "platform/desktop/desktop_bus.h"
#include <algorithm>

namespace desktop {

namespace {

constexpr char kNoTimeLeft[] = "org.sonvale.Desktop1.Error.NoTimeLeft";

} // namespace

BusRound::BusRound(QDBusConnection bus, QDeadlineTimer deadline)
    : bus_(std::move(bus)), deadline_(deadline) {}

int BusRound::send(const QDBusMessage &call) {
    const qint64 left = std::min<qint64>(deadline_.remainingTime(), kReplyTimeoutMs);
    if (left <= 0 || !bus_.isConnected())
        calls_.emplace_back(std::nullopt);
    else
        calls_.emplace_back(bus_.asyncCall(call, int(left)));
    return int(calls_.size()) - 1;
}

QDBusMessage BusRound::reply(int call) {
    std::optional<QDBusPendingCall> &pending = calls_.at(std::size_t(call));
    if (!pending)
        return QDBusMessage::createError(QLatin1String(kNoTimeLeft),
                                         QStringLiteral("no time left in this poll"));
    pending->waitForFinished();
    return pending->reply();
}

bool BusRound::Late(const QDBusMessage &reply) {
    return reply.type() == QDBusMessage::ErrorMessage &&
           (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
            reply.errorName() == QLatin1String(kNoTimeLeft));
}

bool BusRound::Asked(const QDBusMessage &reply) {
    return reply.errorName() != QLatin1String(kNoTimeLeft);
}

} // namespace desktop
