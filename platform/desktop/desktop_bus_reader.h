#pragma once
// Reading the peers of org.sonvale.Desktop1 on a bus: each call waits at most 200 ms.
#include "platform/desktop/desktop_bus.h"
#include <QStringList>

namespace desktop {

class DesktopBusReader {
public:
    explicit DesktopBusReader(QDBusConnection bus);
    QDBusConnection bus() const { return m_bus; }
    // Bus names of the peers, sorted.
    QStringList peers() const;
    // nullopt when the peer does not answer in time (then *late is set), refuses, or is gone.
    std::optional<QList<PublishedWindow>> windows(const QString &peer, bool *late = nullptr) const;
    std::optional<PublishedDocument> document(const QString &peer, const QString &path, bool *late = nullptr,
                                              int timeoutMs = kReplyTimeoutMs) const;
    // The same, sent with others (BusRound) and read from the answer.
    QDBusMessage windowsCall(const QString &peer) const;
    QDBusMessage documentCall(const QString &peer, const QString &path) const;
    static std::optional<QList<PublishedWindow>> WindowsFrom(const QDBusMessage &reply);
    static std::optional<PublishedDocument> DocumentFrom(const QDBusMessage &reply);
    // The call got no answer within its time: the peer is there but busy.
    static bool Late(const QDBusMessage &reply);
    bool reload(const QString &peer, const QString &path, const QString &framePath) const;
    bool click(const QString &peer, const QString &path, const QString &framePath,
               const QString &element) const;

private:
    QDBusMessage call(const QString &peer, const QString &method, const QList<QVariant> &args,
                      int timeoutMs = kReplyTimeoutMs) const;
    QDBusConnection m_bus;
};

} // namespace desktop
