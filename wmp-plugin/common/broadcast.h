#pragma once
// "WMPlayer_PluginAddRemove": the session-bus signal that tells running players that a
// plug-in was registered or unregistered, so they read their plug-in list again.
#include <QDBusConnection>
#include <QString>

namespace wmp {

inline const QString kBroadcastPath = QStringLiteral("/org/sonvale/Broadcast");
inline const QString kBroadcastInterface = QStringLiteral("org.sonvale.Broadcast1");
inline const QString kPluginAddRemove = QStringLiteral("WMPlayer_PluginAddRemove");

// Sends the signal and waits until the bus has it; false without a bus.
bool SendPluginAddRemove(QDBusConnection bus = QDBusConnection::sessionBus());

} // namespace wmp
