#include "platform/desktop/bus_values.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDebug>
#include <QMutex>
#include <QSet>
#include <limits>

namespace desktop::bus {

QVariant Unwrapped(const QVariant &raw) {
    QVariant v = raw;
    while (v.userType() == qMetaTypeId<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
    return v;
}

std::optional<QString> Text(const QVariant &raw) {
    const QVariant v = Unwrapped(raw);
    if (v.userType() != QMetaType::QString) return std::nullopt;
    return v.toString().left(kMaxTextChars);
}

std::optional<QString> TextOrPath(const QVariant &raw) {
    const QVariant v = Unwrapped(raw);
    if (v.userType() == qMetaTypeId<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path().left(kMaxTextChars);
    return Text(v);
}

std::optional<QStringList> TextList(const QVariant &raw) {
    const QVariant v = Unwrapped(raw);
    QStringList items;
    if (v.userType() == QMetaType::QString) {
        items << v.toString();
    } else if (v.userType() == QMetaType::QStringList) {
        items = v.toStringList();
    } else if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        if (arg.currentSignature() != QLatin1String("as")) return std::nullopt;
        items = qdbus_cast<QStringList>(arg);
    } else {
        return std::nullopt;
    }
    items.removeAll(QString());
    items = items.mid(0, kMaxListEntries);
    for (QString &i : items) i.truncate(kMaxTextChars);
    return items;
}

std::optional<QVariantMap> Dict(const QVariant &raw) {
    const QVariant v = Unwrapped(raw);
    if (v.userType() == QMetaType::QVariantMap) return v.toMap();
    if (v.userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
    const QDBusArgument arg = v.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("a{sv}")) return std::nullopt;
    return qdbus_cast<QVariantMap>(arg);
}

std::optional<qlonglong> Integer(const QVariant &raw) {
    const QVariant v = Unwrapped(raw);
    switch (v.userType()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::ULongLong:
        // Beyond the signed range it is no length or count anyone sends.
        if (v.toULongLong() > quint64(std::numeric_limits<qlonglong>::max())) return std::nullopt;
        return v.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<QVariantMap> ReplyDict(const char *kind, const QDBusMessage &reply) {
    const std::optional<QVariantMap> map =
        reply.signature() == QLatin1String("a{sv}") ? Dict(reply.arguments().constFirst()) : std::nullopt;
    if (!map) IgnoreMalformed(kind, reply);
    return map;
}

void IgnoreMalformed(const char *kind, const QDBusMessage &message) {
    static QMutex mutex;
    static QSet<QByteArray> logged;
    {
        const QMutexLocker lock(&mutex);
        if (logged.contains(kind)) return;
        logged.insert(kind);
    }
    qWarning().noquote() << QStringLiteral("ignored a malformed %1 from %2 (signature \"%3\"); further ones "
                                           "are ignored silently")
                                .arg(QLatin1String(kind), message.service(), message.signature());
}

} // namespace desktop::bus
