#include "platform/desktop/desktop_bus_reader.h"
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

QDBusMessage DesktopBusReader::call(const QString &peer, const QString &method,
                                    const QList<QVariant> &args) const {
    QDBusMessage msg =
        QDBusMessage::createMethodCall(peer, QLatin1String(kObjectPath), QLatin1String(kInterface), method);
    msg.setArguments(args);
    return m_bus.call(msg, QDBus::Block, kReplyTimeoutMs);
}

bool DesktopBusReader::Late(const QDBusMessage &reply) {
    return reply.type() == QDBusMessage::ErrorMessage &&
           (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout"));
}

std::optional<QList<PublishedWindow>> DesktopBusReader::windows(const QString &peer, bool *late) const {
    const QDBusMessage message = call(peer, QStringLiteral("ListWindows"), {});
    if (late) *late = Late(message);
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
                                                          bool *late) const {
    const QDBusMessage reply = call(peer, QStringLiteral("GetDocument"), {path});
    if (late) *late = Late(reply);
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
