#include "recorder/ui/desktop_window_lookup.h"

#include "platform/desktop/desktop_bus_reader.h"

namespace rec {

bool DesktopWindowLookup::TopLevelWindowExists(const QString &className, const QString &text) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    const desktop::DesktopBusReader reader(bus);
    for (const QString &peer : reader.peers()) {
        const auto windows = reader.windows(peer);
        if (!windows) continue;
        for (const desktop::PublishedWindow &w : *windows)
            if (!w.path.contains(u'.') && w.className == className && w.text == text) return true;
    }
    return false;
}

} // namespace rec
