#include "platform/desktop/desktop_bus_reader.h"
#include "platform/desktop/bus_round.h"
#include "platform/desktop/bus_values.h"
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace desktop {

namespace {

// What a peer may hand over: as many windows as a desktop has, and a document (with its
// frames) no larger than a document file the fixture desktop reads.
constexpr qsizetype kMaxWindows = 1024;
constexpr qsizetype kMaxDocumentChars = 4 * 1024 * 1024;

qsizetype SizeOf(const PublishedDocument &doc) {
    qsizetype n = doc.url.size() + doc.title.size() + doc.html.size();
    for (const PublishedFrame &f : doc.frames)
        n += f.path.size() + f.name.size() + f.url.size() + f.html.size();
    return n;
}

} // namespace

DesktopBusReader::DesktopBusReader(QDBusConnection bus) : m_bus(std::move(bus)) {
    RegisterBusTypes();
}

QStringList DesktopBusReader::peers() const {
    QStringList out;
    QDBusConnectionInterface *iface = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!iface) return out;
    const QDBusReply<QStringList> names = iface->registeredServiceNames();
    if (!names.isValid()) return out;
    for (const QString &name : names.value())
        if (name.startsWith(QLatin1String(kServicePrefix))) out << name;
    out.sort();
    return out;
}

namespace {

QDBusMessage MethodCall(const QString &peer, const QString &method, const QList<QVariant> &args) {
    QDBusMessage msg =
        QDBusMessage::createMethodCall(peer, QLatin1String(kObjectPath), QLatin1String(kInterface), method);
    msg.setArguments(args);
    return msg;
}

} // namespace

QDBusMessage DesktopBusReader::call(const QString &peer, const QString &method, const QList<QVariant> &args,
                                    int timeoutMs) const {
    if (timeoutMs <= 0)
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
                                         QStringLiteral("no time left in this poll"));
    return m_bus.call(MethodCall(peer, method, args), QDBus::Block, timeoutMs);
}

bool DesktopBusReader::Late(const QDBusMessage &reply) {
    return BusRound::Late(reply);
}

QDBusMessage DesktopBusReader::windowsCall(const QString &peer) const {
    return MethodCall(peer, QStringLiteral("ListWindows"), {});
}

QDBusMessage DesktopBusReader::documentCall(const QString &peer, const QString &path) const {
    return MethodCall(peer, QStringLiteral("GetDocument"), {path});
}

std::optional<QList<PublishedWindow>> DesktopBusReader::windows(const QString &peer, bool *late) const {
    const QDBusMessage message = call(peer, QStringLiteral("ListWindows"), {});
    if (late) *late = Late(message);
    return WindowsFrom(message);
}

std::optional<QList<PublishedWindow>> DesktopBusReader::WindowsFrom(const QDBusMessage &message) {
    if (message.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    // QDBusReply reads the windows only when the reply's signature is theirs.
    const QDBusReply<QList<PublishedWindow>> reply = message;
    if (!reply.isValid() || reply.value().size() > kMaxWindows) {
        bus::IgnoreMalformed("window list", message);
        return std::nullopt;
    }
    QList<PublishedWindow> windows = reply.value();
    for (PublishedWindow &w : windows) {
        w.path.truncate(bus::kMaxTextChars);
        w.className.truncate(bus::kMaxTextChars);
        w.text.truncate(bus::kMaxTextChars);
    }
    return windows;
}

std::optional<PublishedDocument> DesktopBusReader::document(const QString &peer, const QString &path,
                                                            bool *late, int timeoutMs) const {
    const QDBusMessage reply = call(peer, QStringLiteral("GetDocument"), {path}, timeoutMs);
    if (late) *late = Late(reply);
    return DocumentFrom(reply);
}

std::optional<PublishedDocument> DesktopBusReader::DocumentFrom(const QDBusMessage &reply) {
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    if (reply.signature() != QLatin1String("sssa(ssss)")) {
        bus::IgnoreMalformed("document", reply);
        return std::nullopt;
    }
    const QList<QVariant> args = reply.arguments();
    PublishedDocument doc;
    doc.url = args.at(0).toString();
    doc.title = args.at(1).toString();
    doc.html = args.at(2).toString();
    args.at(3).value<QDBusArgument>() >> doc.frames;
    if (SizeOf(doc) > kMaxDocumentChars) {
        bus::IgnoreMalformed("document", reply);
        return std::nullopt;
    }
    return doc;
}

bool DesktopBusReader::reload(const QString &peer, const QString &path, const QString &framePath) const {
    const QDBusReply<bool> reply = call(peer, QStringLiteral("Reload"), {path, framePath});
    return reply.isValid() && reply.value();
}

bool DesktopBusReader::click(const QString &peer, const QString &path, const QString &framePath,
                             const QString &element) const {
    const QDBusReply<bool> reply = call(peer, QStringLiteral("Click"), {path, framePath, element});
    return reply.isValid() && reply.value();
}

} // namespace desktop
