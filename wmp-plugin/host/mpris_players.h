#pragma once
// The desktop's MPRIS players on a bus (org.mpris.MediaPlayer2.*): their play state and
// metadata, kept current from their signals, and the one to follow: of the players that play,
// the one that most recently started; when none plays, the one that played last.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>
#include <map>

namespace wmp {

struct MprisPlayer {
    QString name;           // well-known name
    QString owner;          // unique name: the only sender whose signals count for it
    bool ready = false;     // its first reading has arrived
    std::int32_t state = 0; // play state of the core: 1 stopped, 2 paused, 3 playing
    QVariantMap metadata;
    quint64 startedPlaying = 0; // order of the last start of play, 0 never
    quint64 stoppedPlaying = 0; // order of the last end of play (paused, stopped), 0 never
    quint64 seen = 0;           // order in which it appeared
};

class MprisPlayers : public QObject {
    Q_OBJECT
public:
    explicit MprisPlayers(QDBusConnection bus, QObject *parent = nullptr);
    // Finds the players already on the bus and follows the bus from now on.
    bool start();

    // Players whose first reading arrived.
    int count() const;
    // The player to follow, nullptr when there is none.
    const MprisPlayer *followed() const;

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void propertiesChanged(const QDBusMessage &message);

private:
    void add(const QString &name, const QString &owner);
    void readAll(const QString &name);
    void readProperty(const QString &name, const QString &property);
    // Applies property values; true when the player changed.
    bool apply(MprisPlayer &p, const QVariantMap &properties);
    void setState(MprisPlayer &p, std::int32_t state);

    QDBusConnection bus_;
    std::map<QString, MprisPlayer> players_;
    quint64 order_ = 0;
};

} // namespace wmp
