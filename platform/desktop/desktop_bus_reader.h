#pragma once
// Reading the peers of org.sonvale.Desktop1 on a bus: each call waits at most 200 ms.
#include "platform/desktop/desktop_bus.h"
#include <QStringList>

namespace desktop {

class DesktopBusReader {
public:
    explicit DesktopBusReader(QDBusConnection bus);
    // Bus names of the peers, sorted.
    QStringList peers() const;
    // nullopt when the peer does not answer in time (then *late is set), refuses, or is gone.
    std::optional<QList<PublishedWindow>> windows(const QString &peer, bool *late = nullptr) const;
    std::optional<PublishedDocument> document(const QString &peer, const QString &path,
                                              bool *late = nullptr) const;
    // The call got no answer within its time: the peer is there but busy.
    static bool Late(const QDBusMessage &reply);
    bool reload(const QString &peer, const QString &path, const QString &framePath) const;
    bool click(const QString &peer, const QString &path, const QString &framePath,
               const QString &element) const;

private:
    QDBusMessage call(const QString &peer, const QString &method, const QList<QVariant> &args) const;
    QDBusConnection m_bus;
};

} // namespace desktop
