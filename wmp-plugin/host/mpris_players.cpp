#include "wmp-plugin/host/mpris_players.h"

#include "wmp-plugin/host/media_attributes.h"

#include "platform/desktop/bus_values.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>

namespace wmp {
namespace {

const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kBusService = QStringLiteral("org.freedesktop.DBus");
constexpr int kCallTimeoutMs = 2000;

namespace bus = desktop::bus;

std::optional<std::int32_t> StateOf(const QVariant &v) {
    const QString s = bus::Text(v).value_or(QString());
    if (s == QLatin1String("Playing")) return 3;
    if (s == QLatin1String("Paused")) return 2;
    if (s == QLatin1String("Stopped")) return 1;
    return std::nullopt;
}

} // namespace

MprisPlayers::MprisPlayers(QDBusConnection bus, QObject *parent) : QObject(parent), bus_(bus) {}

bool MprisPlayers::start() {
    if (!bus_.isConnected()) return false;
    bus_.connect(kBusService, QStringLiteral("/org/freedesktop/DBus"), kBusService,
                 QStringLiteral("NameOwnerChanged"), QStringLiteral("sss"), this,
                 SLOT(nameOwnerChanged(QString, QString, QString)));
    // Anyone on the bus can send this signal with any arguments: it is taken as a message and
    // its arguments are read only after their types are checked.
    bus_.connect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QDBusMessage)));
    const QDBusReply<QStringList> names = bus_.interface()->registeredServiceNames();
    for (const QString &name : names.value()) {
        if (!name.startsWith(kPrefix)) continue;
        const QDBusReply<QString> owner = bus_.interface()->serviceOwner(name);
        if (owner.isValid()) add(name, owner.value());
    }
    return true;
}

int MprisPlayers::count() const {
    return int(std::count_if(players_.begin(), players_.end(), [](const auto &p) { return p.second.ready; }));
}

const MprisPlayer *MprisPlayers::followed() const {
    // A player that plays comes before one that does not (a video paused in a browser never
    // silences the music player); among those that play the latest to start, among the others
    // the latest to stop; then the first on the bus.
    auto before = [](const MprisPlayer &p, const MprisPlayer &q) {
        const bool pPlays = p.state == 3, qPlays = q.state == 3;
        if (pPlays != qPlays) return pPlays;
        const quint64 pLast = pPlays ? p.startedPlaying : p.stoppedPlaying;
        const quint64 qLast = qPlays ? q.startedPlaying : q.stoppedPlaying;
        if (pLast != qLast) return pLast > qLast;
        return p.seen < q.seen;
    };
    const MprisPlayer *best = nullptr;
    for (const auto &[name, p] : players_)
        if (p.ready && (!best || before(p, *best))) best = &p;
    return best;
}

void MprisPlayers::nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner) {
    if (!name.startsWith(kPrefix)) return;
    bool wasReady = false;
    if (!oldOwner.isEmpty()) {
        const auto it = players_.find(name);
        if (it != players_.end()) {
            wasReady = it->second.ready;
            players_.erase(it);
        }
    }
    if (!newOwner.isEmpty()) add(name, newOwner);
    if (wasReady) Q_EMIT changed();
}

void MprisPlayers::add(const QString &name, const QString &owner) {
    MprisPlayer &p = players_[name];
    p = MprisPlayer{name, owner, false, 0, {}, 0, 0, ++order_};
    readAll(name);
}

void MprisPlayers::readAll(const QString &name) {
    QDBusMessage call = QDBusMessage::createMethodCall(name, kPath, kProperties, QStringLiteral("GetAll"));
    call << kPlayerInterface;
    auto *w = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    const QString owner = players_[name].owner;
    connect(w, &QDBusPendingCallWatcher::finished, this, [this, w, name, owner] {
        w->deleteLater();
        const auto it = players_.find(name);
        if (it == players_.end() || it->second.owner != owner) return; // gone or replaced meanwhile
        MprisPlayer &p = it->second;
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ReplyMessage) {
            if (const std::optional<QVariantMap> all = bus::ReplyDict("player properties", reply))
                apply(p, *all);
        }
        // A player that does not answer still counts: it is on the bus.
        const bool first = !p.ready;
        p.ready = true;
        if (first && p.state == 3) p.startedPlaying = ++order_;
        Q_EMIT changed();
    });
}

void MprisPlayers::readProperty(const QString &name, const QString &property) {
    QDBusMessage call = QDBusMessage::createMethodCall(name, kPath, kProperties, QStringLiteral("Get"));
    call << kPlayerInterface << property;
    auto *w = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    const QString owner = players_[name].owner;
    connect(w, &QDBusPendingCallWatcher::finished, this, [this, w, name, owner, property] {
        w->deleteLater();
        const auto it = players_.find(name);
        if (it == players_.end() || it->second.owner != owner) return;
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage) return;
        if (reply.signature() != QLatin1String("v")) {
            bus::IgnoreMalformed("player property", reply);
            return;
        }
        if (apply(it->second, {{property, reply.arguments().constFirst()}}) && it->second.ready)
            Q_EMIT changed();
    });
}

void MprisPlayers::propertiesChanged(const QDBusMessage &message) {
    if (message.signature() != QLatin1String("sa{sv}as")) {
        bus::IgnoreMalformed("PropertiesChanged signal", message);
        return;
    }
    const QList<QVariant> args = message.arguments();
    if (args.at(0).toString() != kPlayerInterface) return;
    const std::optional<QVariantMap> properties = bus::Dict(args.at(1));
    if (!properties) {
        bus::IgnoreMalformed("PropertiesChanged signal", message);
        return;
    }
    const QStringList invalidated = args.at(2).toStringList();
    bool any = false;
    for (auto &[name, p] : players_) {
        if (p.owner != message.service()) continue; // only the player's own signals count
        const bool changedHere = apply(p, *properties);
        for (const QString &property : {QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata")})
            if (invalidated.contains(property)) readProperty(name, property);
        any = any || (changedHere && p.ready);
    }
    if (any) Q_EMIT changed();
}

bool MprisPlayers::apply(MprisPlayer &p, const QVariantMap &properties) {
    bool changedAny = false;
    const auto status = properties.constFind(QStringLiteral("PlaybackStatus"));
    if (status != properties.constEnd()) {
        if (const std::optional<std::int32_t> s = StateOf(*status); s && *s != p.state) {
            setState(p, *s);
            changedAny = true;
        }
    }
    const auto meta = properties.constFind(QStringLiteral("Metadata"));
    if (meta != properties.constEnd()) {
        const std::optional<QVariantMap> m = bus::Dict(*meta);
        if (m && *m != p.metadata) {
            p.metadata = *m;
            changedAny = true;
        }
    }
    return changedAny;
}

void MprisPlayers::setState(MprisPlayer &p, std::int32_t state) {
    if (state == 3 && p.state != 3 && p.ready) p.startedPlaying = ++order_;
    if (state != 3 && p.state == 3 && p.ready) p.stoppedPlaying = ++order_;
    p.state = state;
}

} // namespace wmp
