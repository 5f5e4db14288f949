#pragma once
// Windows from the session bus: the peers of org.sonvale.Desktop1, and the media players
// (org.mpris.MediaPlayer2.*), each shown as a window of class "MPRIS" whose child holds a
// document made from the player's metadata.
#include "platform/desktop/bus_round.h"
#include "platform/desktop/desktop_bus_reader.h"
#include "platform/desktop/window_source.h"

namespace desktop {

struct MprisPlayer {
    QString busName, identity, desktopEntry, status, url, title, album, artUrl, nowPlaying;
    QStringList artists, genres;
};

// What each peer and player answered last. One too busy to answer in time is still there,
// showing what it showed, as a busy program's window stays on the desktop; one whose name
// has left the bus is gone. Its calls still going on are taken up by the next poll.
struct LastAnswers {
    QHash<QString, QList<PublishedWindow>> windows; // by peer
    // by bus name: the properties of the player's two interfaces
    QHash<QString, QVariantMap> playerRoots, playerStates;
    CallsInFlight calls;
    void keepPeers(const QStringList &peers);
    void keepPlayers(const QStringList &busNames);
};

class PeerWindows : public WindowSource {
public:
    // windows: the answer to its ListWindows, asked together with the others'; poll: when
    // this reading of the desktop is to be done.
    PeerWindows(DesktopBusReader reader, QString peer, SnapshotCache &cache, LastAnswers &last,
                const QDBusMessage &windows, const QDeadlineTimer &poll);
    QList<PublishedWindow> windows() override;
    // Asks with round for the documents of all its page windows at once, so that a peer
    // slow to hand over a large page does not hold up the others' in the same poll.
    void askDocuments(BusRound &round);
    std::shared_ptr<const html::Document> document(const QString &path) override;
    bool reload(const QString &path, const QString &framePath) override;
    bool click(const QString &path, const QString &framePath, const QString &element) override;

private:
    DesktopBusReader reader_;
    QString peer_;
    BusRound *round_ = nullptr;
    QHash<QString, int> asked_; // path -> call in round_
    SnapshotCache &cache_;
    LastAnswers &last_;
    QList<PublishedWindow> windows_;
    QDeadlineTimer poll_;
};

// The generated document of a player: its text is escaped, never markup.
PublishedDocument MprisDocument(const MprisPlayer &player);
// Playing first, then paused, then stopped; ties by bus name.
void SortPlayers(QList<MprisPlayer> &players);

class MprisWindows : public WindowSource {
public:
    MprisWindows(QDBusConnection bus, SnapshotCache &cache, LastAnswers &last,
                 QDeadlineTimer poll = QDeadlineTimer(kReplyTimeoutMs));
    // Sends the calls for the players among names with round; without it windows() asks alone.
    void ask(BusRound &round, const QStringList &names);
    QList<PublishedWindow> windows() override;
    std::shared_ptr<const html::Document> document(const QString &path) override;
    bool reload(const QString &, const QString &) override { return false; }
    bool click(const QString &, const QString &, const QString &) override { return false; }

private:
    struct Asked {
        QString busName;
        int root = -1, player = -1; // calls in round_
    };
    std::optional<MprisPlayer> read(const Asked &asked);
    QDBusConnection bus_;
    SnapshotCache &cache_;
    LastAnswers &last_;
    QDeadlineTimer poll_;
    BusRound *round_ = nullptr;
    std::vector<Asked> asked_;
    QList<MprisPlayer> players_; // from the last windows()
};

} // namespace desktop
