#include "platform/desktop/desktop_bus_reader.h"
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace desktop {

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

std::optional<QList<PublishedWindow>> DesktopBusReader::windows(const QString &peer) const {
    const QDBusReply<QList<PublishedWindow>> reply = call(peer, QStringLiteral("ListWindows"), {});
    if (!reply.isValid()) return std::nullopt;
    return reply.value();
}

std::optional<PublishedDocument> DesktopBusReader::document(const QString &peer, const QString &path) const {
    const QDBusMessage reply = call(peer, QStringLiteral("GetDocument"), {path});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("sssa(ssss)"))
        return std::nullopt;
    const QList<QVariant> args = reply.arguments();
    PublishedDocument doc;
    doc.url = args.at(0).toString();
    doc.title = args.at(1).toString();
    doc.html = args.at(2).toString();
    args.at(3).value<QDBusArgument>() >> doc.frames;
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
