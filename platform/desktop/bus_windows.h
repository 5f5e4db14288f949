#pragma once
// Windows from the session bus: the peers of org.sonvale.Desktop1, and the media players
// (org.mpris.MediaPlayer2.*), each shown as a window of class "MPRIS" whose child holds a
// document made from the player's metadata.
#include "platform/desktop/bus_round.h"
#include "platform/desktop/desktop_bus_reader.h"
#include "platform/desktop/window_source.h"
#include <QElapsedTimer>

namespace desktop {

struct MprisPlayer {
    QString busName, identity, desktopEntry, status, url, title, album, artUrl, nowPlaying;
    QStringList artists, genres;
};

// What each peer and player answered last. One too busy to answer in time is still there,
// showing what it showed, as a busy program's window stays on the desktop; one whose name
// has left the bus is gone. One that let a call run out is not asked again for a while, so
// that hung programs do not cost every poll its waiting time.
struct LastAnswers {
    QHash<QString, QList<PublishedWindow>> windows; // by peer
    QHash<QString, MprisPlayer> players;            // by bus name
    void keepPeers(const QStringList &peers);
    void keepPlayers(const QStringList &busNames);

    // The first rest; it doubles each time the program lets a call run out again, up to the
    // longest, so that the calls a hung program never answers do not pile up on the bus.
    static constexpr qint64 kRestMs = 2000;
    static constexpr qint64 kLongestRestMs = 60000;
    // key: a bus name, or a peer's bus name and a window's path.
    bool resting(const QString &key) const;
    // After a call: one that ran out of time puts key to rest, an answer wakes it.
    void noteAnswer(const QString &key, const QDBusMessage &reply);
    void noteLate(const QString &key, bool late);

private:
    struct Rest {
        qint64 since = 0, ms = 0; // of clock_
    };
    QHash<QString, Rest> rests_;
    QElapsedTimer clock_;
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
        int root = -1, player = -1; // calls in round_; -1 resting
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
