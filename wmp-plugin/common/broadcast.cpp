#include "wmp-plugin/common/broadcast.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace wmp {

bool SendPluginAddRemove(QDBusConnection bus) {
    if (!bus.isConnected()) return false;
    const QDBusMessage signal =
        QDBusMessage::createSignal(kBroadcastPath, kBroadcastInterface, kPluginAddRemove);
    if (!bus.send(signal)) return false;
    // Messages leave in order: once the bus answers this call, it has the signal too.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    return bus.call(ping, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

} // namespace wmp
