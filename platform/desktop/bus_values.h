#pragma once
// Values read from other programs on the bus, checked for their D-Bus type before use: a
// value of another type gives nothing (never a guess, never a read of the wrong type), and
// texts and lists are cut to a size the readers can hold.
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace desktop::bus {

// Longest text and most list entries taken from another program; the rest is dropped.
inline constexpr qsizetype kMaxTextChars = 1024;
inline constexpr qsizetype kMaxListEntries = 16;

// The value inside its variant wrappers (v, v of v, ...).
QVariant Unwrapped(const QVariant &v);
// s, cut to kMaxTextChars.
std::optional<QString> Text(const QVariant &v);
// s or o (an object path as its text).
std::optional<QString> TextOrPath(const QVariant &v);
// as (or a single s, as some players send one), empty texts dropped, cut to size.
std::optional<QStringList> TextList(const QVariant &v);
// a{sv}, whichever form QtDBus handed it in.
std::optional<QVariantMap> Dict(const QVariant &v);
// Any D-Bus integer type.
std::optional<qlonglong> Integer(const QVariant &v);

// Logs a message that is ignored because it is malformed, once per kind of message.
void IgnoreMalformed(const char *kind, const QDBusMessage &message);
// A reply whose one argument is an a{sv} (properties' GetAll): that dictionary, or nullopt
// when the reply is of another shape (logged once per kind through IgnoreMalformed).
std::optional<QVariantMap> ReplyDict(const char *kind, const QDBusMessage &reply);

} // namespace desktop::bus
