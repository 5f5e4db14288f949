#include "platform/desktop/bus_windows.h"
#include "platform/desktop/bus_values.h"
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <algorithm>

namespace desktop {

namespace {

// Reload and click reach the peer by name, also after this reading of the bus is gone.
class PeerActions : public html::DocumentActions {
public:
    PeerActions(DesktopBusReader reader, QString peer, QString path)
        : reader_(std::move(reader)), peer_(std::move(peer)), path_(std::move(path)) {}
    bool reload(const QString &framePath) override { return reader_.reload(peer_, path_, framePath); }
    bool click(const QString &framePath, const QString &element) override {
        return reader_.click(peer_, path_, framePath, element);
    }

private:
    DesktopBusReader reader_;
    QString peer_, path_;
};

} // namespace

namespace {

template <class Value> void KeepOnly(QHash<QString, Value> &answers, const QStringList &names) {
    for (auto it = answers.begin(); it != answers.end();)
        it = names.contains(it.key()) ? std::next(it) : answers.erase(it);
}

} // namespace

void LastAnswers::keepPeers(const QStringList &peers) {
    KeepOnly(windows, peers);
}

void LastAnswers::keepPlayers(const QStringList &busNames) {
    KeepOnly(playerRoots, busNames);
    KeepOnly(playerStates, busNames);
}

PeerWindows::PeerWindows(DesktopBusReader reader, QString peer, SnapshotCache &cache, LastAnswers &last,
                         const QDBusMessage &windows, const QDeadlineTimer &poll)
    : reader_(std::move(reader)), peer_(std::move(peer)), cache_(cache), last_(last), poll_(poll) {
    if (std::optional<QList<PublishedWindow>> answered = DesktopBusReader::WindowsFrom(windows)) {
        last_.windows.insert(peer_, *answered);
        windows_ = *answered;
    } else if (BusRound::Late(windows)) {
        windows_ = last_.windows.value(peer_);
    } else {
        last_.windows.remove(peer_);
    }
}

QList<PublishedWindow> PeerWindows::windows() {
    return windows_;
}

void PeerWindows::askDocuments(BusRound &round) {
    round_ = &round;
    for (const PublishedWindow &w : windows_) {
        if (w.className == QLatin1String("Internet Explorer_Server") && !asked_.contains(w.path))
            asked_.insert(w.path, round.send(peer_ + u'\n' + w.path, reader_.documentCall(peer_, w.path)));
    }
}

std::shared_ptr<const html::Document> PeerWindows::document(const QString &path) {
    const QString key = peer_ + u'\n' + path;
    QDBusMessage reply;
    if (const auto it = asked_.constFind(path); round_ && it != asked_.constEnd()) {
        reply = round_->reply(*it);
    } else {
        BusRound own(reader_.bus(), poll_, last_.calls);
        reply = own.reply(own.send(key, reader_.documentCall(peer_, path)));
    }
    const bool late = BusRound::Late(reply);
    const std::optional<PublishedDocument> doc = DesktopBusReader::DocumentFrom(reply);
    // A page that changed gets a moment to be parsed also when the poll's time is up.
    constexpr qint64 kLeastParseWaitMs = 50;
    const QDeadlineTimer parseBy =
        poll_.remainingTime() > kLeastParseWaitMs ? poll_ : QDeadlineTimer(kLeastParseWaitMs);
    if (doc) return cache_.get(key, *doc, std::make_shared<PeerActions>(reader_, peer_, path), parseBy);
    if (late) return cache_.last(key);
    cache_.forget(key);
    return nullptr;
}

bool PeerWindows::reload(const QString &path, const QString &framePath) {
    return reader_.reload(peer_, path, framePath);
}

bool PeerWindows::click(const QString &path, const QString &framePath, const QString &element) {
    return reader_.click(peer_, path, framePath, element);
}

namespace {

constexpr char kMprisPrefix[] = "org.mpris.MediaPlayer2.";
constexpr char kMprisPath[] = "/org/mpris/MediaPlayer2";

QString Escaped(const QString &s) {
    return s.toHtmlEscaped();
}

// Texts of a player: anything that is not of the type the interface gives reads as empty.
QStringList TextList(const QVariant &v) {
    return bus::TextList(v).value_or(QStringList());
}

QString Text(const QVariant &v) {
    return bus::TextOrPath(v).value_or(QString());
}

int StatusRank(const QString &status) {
    if (status == QLatin1String("Playing")) return 0;
    if (status == QLatin1String("Paused")) return 1;
    return 2;
}

QDBusMessage PropertiesCall(const QString &service, const QString &iface) {
    QDBusMessage msg = QDBusMessage::createMethodCall(service, QLatin1String(kMprisPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("GetAll"));
    msg.setArguments({iface});
    return msg;
}

QVariantMap PropertiesFrom(const QDBusMessage &reply) {
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    return bus::ReplyDict("player properties", reply).value_or(QVariantMap());
}

} // namespace

PublishedDocument MprisDocument(const MprisPlayer &p) {
    PublishedDocument doc;
    doc.url = p.url;
    doc.title = p.title;
    QString body;
    auto field = [&body](const char *id, const QString &value) {
        body += QStringLiteral("<div id=\"%1\">%2</div>\n").arg(QLatin1String(id), Escaped(value));
    };
    field("title", p.title);
    field("artist", p.artists.join(QStringLiteral(", ")));
    field("album", p.album);
    field("genre", p.genres.join(QStringLiteral(", ")));
    field("status", p.status);
    field("player", p.identity);
    field("entry", p.desktopEntry);
    field("nowplaying", p.nowPlaying);
    body += QStringLiteral("<img id=\"cover\" src=\"%1\">\n").arg(p.artUrl.toHtmlEscaped());
    doc.html =
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                       "<body>\n%2</body></html>\n")
            .arg(Escaped(p.title), body);
    return doc;
}

void SortPlayers(QList<MprisPlayer> &players) {
    std::stable_sort(players.begin(), players.end(), [](const MprisPlayer &a, const MprisPlayer &b) {
        const int ra = StatusRank(a.status), rb = StatusRank(b.status);
        return ra != rb ? ra < rb : a.busName < b.busName;
    });
}

MprisWindows::MprisWindows(QDBusConnection bus, SnapshotCache &cache, LastAnswers &last, QDeadlineTimer poll)
    : bus_(std::move(bus)), cache_(cache), last_(last), poll_(poll) {}

void MprisWindows::ask(BusRound &round, const QStringList &names) {
    round_ = &round;
    asked_.clear();
    last_.keepPlayers(names);
    for (const QString &name : names) {
        if (!name.startsWith(QLatin1String(kMprisPrefix))) continue;
        Asked a{name};
        a.root = round.send(name + QStringLiteral("\nroot"), PropertiesCall(name, QStringLiteral("org.mpris.MediaPlayer2")));
        a.player = round.send(name + QStringLiteral("\nplayer"),
                              PropertiesCall(name, QStringLiteral("org.mpris.MediaPlayer2.Player")));
        asked_.push_back(a);
    }
}

std::optional<MprisPlayer> MprisWindows::read(const Asked &asked) {
    const QString &busName = asked.busName;
    // Each interface's properties as last answered: a player slow to answer one of them
    // shows what it showed.
    auto properties = [&](int call, QHash<QString, QVariantMap> &last) -> std::optional<QVariantMap> {
        const QDBusMessage reply = round_->reply(call);
        if (!BusRound::Late(reply)) last.insert(busName, PropertiesFrom(reply));
        const auto it = last.constFind(busName);
        return it == last.constEnd() ? std::nullopt : std::optional<QVariantMap>(*it);
    };
    const std::optional<QVariantMap> rootAnswer = properties(asked.root, last_.playerRoots);
    const std::optional<QVariantMap> playerAnswer = properties(asked.player, last_.playerStates);
    if (!rootAnswer && !playerAnswer) return std::nullopt;
    const QVariantMap root = rootAnswer.value_or(QVariantMap()), player = playerAnswer.value_or(QVariantMap());
    if (root.isEmpty() && player.isEmpty()) return std::nullopt;
    MprisPlayer p;
    p.busName = busName;
    p.identity = bus::Text(root.value(QStringLiteral("Identity"))).value_or(QString());
    p.desktopEntry = bus::Text(root.value(QStringLiteral("DesktopEntry"))).value_or(QString());
    p.status = bus::Text(player.value(QStringLiteral("PlaybackStatus"))).value_or(QString());
    const QVariantMap meta = bus::Dict(player.value(QStringLiteral("Metadata"))).value_or(QVariantMap());
    p.url = Text(meta.value(QStringLiteral("xesam:url")));
    p.title = Text(meta.value(QStringLiteral("xesam:title")));
    p.album = Text(meta.value(QStringLiteral("xesam:album")));
    p.artUrl = Text(meta.value(QStringLiteral("mpris:artUrl")));
    p.nowPlaying = Text(meta.value(QStringLiteral("vlc:nowplaying")));
    p.artists = TextList(meta.value(QStringLiteral("xesam:artist")));
    p.genres = TextList(meta.value(QStringLiteral("xesam:genre")));
    return p;
}

QList<PublishedWindow> MprisWindows::windows() {
    players_.clear();
    std::optional<BusRound> own;
    if (!round_) {
        QDBusConnectionInterface *iface = bus_.isConnected() ? bus_.interface() : nullptr;
        if (!iface) return {};
        const QDBusReply<QStringList> names = iface->registeredServiceNames();
        if (!names.isValid()) return {};
        own.emplace(bus_, poll_, last_.calls);
        ask(*own, names.value());
    }
    for (const Asked &a : asked_)
        if (std::optional<MprisPlayer> p = read(a)) players_ << *p;
    round_ = nullptr;
    asked_.clear();
    SortPlayers(players_);
    QList<PublishedWindow> out;
    for (int i = 0; i < players_.size(); ++i) {
        const QString path = QString::number(i + 1);
        out << PublishedWindow{path, QStringLiteral("MPRIS"), players_[i].identity}
            << PublishedWindow{path + QStringLiteral(".1"), QStringLiteral("Internet Explorer_Server"),
                               QString()};
    }
    return out;
}

std::shared_ptr<const html::Document> MprisWindows::document(const QString &path) {
    if (!path.endsWith(QLatin1String(".1"))) return nullptr;
    const int i = path.left(path.size() - 2).toInt() - 1;
    if (i < 0 || i >= players_.size()) return nullptr;
    return cache_.get(QStringLiteral("mpris\n") + players_[i].busName, MprisDocument(players_[i]), nullptr,
                      poll_);
}

} // namespace desktop
