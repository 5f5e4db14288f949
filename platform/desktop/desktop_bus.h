#pragma once
// Names and wire types of the org.sonvale.Desktop1 interface, shared by publisher and reader.
#include "platform/desktop/desktop_publisher.h"
#include <QDBusArgument>
#include <QMetaType>

namespace desktop {

inline constexpr char kServicePrefix[] = "org.sonvale.Desktop1.";
inline constexpr char kObjectPath[] = "/org/sonvale/Desktop1";
inline constexpr char kInterface[] = "org.sonvale.Desktop1";
inline constexpr char kNoDocumentError[] = "org.sonvale.Desktop1.Error.NoDocument";
inline constexpr char kDeniedError[] = "org.sonvale.Desktop1.Error.AccessDenied";
inline constexpr int kReplyTimeoutMs = 200;

// The well-known name for a program: the prefix, then "<program>_<pid>" made a valid name element.
QString ServiceNameFor(const QString &programName, qint64 pid);
// Registers the D-Bus types once (a(sss), a(ssss)).
void RegisterBusTypes();

QDBusArgument &operator<<(QDBusArgument &arg, const PublishedWindow &w);
const QDBusArgument &operator>>(const QDBusArgument &arg, PublishedWindow &w);
QDBusArgument &operator<<(QDBusArgument &arg, const PublishedFrame &f);
const QDBusArgument &operator>>(const QDBusArgument &arg, PublishedFrame &f);

} // namespace desktop

Q_DECLARE_METATYPE(desktop::PublishedWindow)
Q_DECLARE_METATYPE(desktop::PublishedFrame)
