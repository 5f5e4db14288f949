#pragma once
// Windows from the session bus: the peers of org.sonvale.Desktop1, and the media players
// (org.mpris.MediaPlayer2.*), each shown as a window of class "MPRIS" whose child holds a
// document made from the player's metadata.
#include "platform/desktop/desktop_bus_reader.h"
#include "platform/desktop/window_source.h"

namespace desktop {

struct MprisPlayer {
    QString busName, identity, desktopEntry, status, url, title, album, artUrl, nowPlaying;
    QStringList artists, genres;
};

// What each peer and player answered last. One too busy to answer in time is still there,
// showing what it showed, as a busy program's window stays on the desktop; one whose name
// has left the bus is gone.
struct LastAnswers {
    QHash<QString, QList<PublishedWindow>> windows; // by peer
    QHash<QString, MprisPlayer> players;             // by bus name
    void keepPeers(const QStringList &peers);
    void keepPlayers(const QStringList &busNames);
};

class PeerWindows : public WindowSource {
public:
    PeerWindows(DesktopBusReader reader, QString peer, SnapshotCache &cache, LastAnswers &last);
    QList<PublishedWindow> windows() override;
    std::shared_ptr<const html::Document> document(const QString &path) override;
    bool reload(const QString &path, const QString &framePath) override;
    bool click(const QString &path, const QString &framePath, const QString &element) override;

private:
    DesktopBusReader reader_;
    QString peer_;
    SnapshotCache &cache_;
    LastAnswers &last_;
};

// The generated document of a player: its text is escaped, never markup.
PublishedDocument MprisDocument(const MprisPlayer &player);
// Playing first, then paused, then stopped; ties by bus name.
void SortPlayers(QList<MprisPlayer> &players);

class MprisWindows : public WindowSource {
public:
    MprisWindows(QDBusConnection bus, SnapshotCache &cache, LastAnswers &last);
    QList<PublishedWindow> windows() override;
    std::shared_ptr<const html::Document> document(const QString &path) override;
    bool reload(const QString &, const QString &) override { return false; }
    bool click(const QString &, const QString &, const QString &) override { return false; }

private:
    std::optional<MprisPlayer> read(const QString &busName) const;
    QDBusConnection bus_;
    SnapshotCache &cache_;
    LastAnswers &last_;
    QList<MprisPlayer> players_; // from the last windows()
};

} // namespace desktop
