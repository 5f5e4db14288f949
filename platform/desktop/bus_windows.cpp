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

template <class Value>
void KeepOnly(QHash<QString, Value> &answers, const QStringList &names) {
    for (auto it = answers.begin(); it != answers.end();)
        it = names.contains(it.key()) ? std::next(it) : answers.erase(it);
}

} // namespace

void LastAnswers::keepPeers(const QStringList &peers) {
    KeepOnly(windows, peers);
}

void LastAnswers::keepPlayers(const QStringList &busNames) {
    KeepOnly(players, busNames);
}

PeerWindows::PeerWindows(DesktopBusReader reader, QString peer, SnapshotCache &cache, LastAnswers &last)
    : reader_(std::move(reader)), peer_(std::move(peer)), cache_(cache), last_(last) {}

QList<PublishedWindow> PeerWindows::windows() {
    bool late = false;
    if (std::optional<QList<PublishedWindow>> windows = reader_.windows(peer_, &late)) {
        last_.windows.insert(peer_, *windows);
        return *windows;
    }
    if (late) return last_.windows.value(peer_);
    last_.windows.remove(peer_);
    return {};
}

std::shared_ptr<const html::Document> PeerWindows::document(const QString &path) {
    const QString key = peer_ + u'\n' + path;
    bool late = false;
    const std::optional<PublishedDocument> doc = reader_.document(peer_, path, &late);
    if (doc) return cache_.get(key, *doc, std::make_shared<PeerActions>(reader_, peer_, path));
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

QVariantMap Properties(const QDBusConnection &bus, const QString &service, const QString &iface, bool &late) {
    QDBusMessage msg = QDBusMessage::createMethodCall(service, QLatin1String(kMprisPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("GetAll"));
    msg.setArguments({iface});
    const QDBusMessage reply = bus.call(msg, QDBus::Block, kReplyTimeoutMs);
    late = late || DesktopBusReader::Late(reply);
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

MprisWindows::MprisWindows(QDBusConnection bus, SnapshotCache &cache, LastAnswers &last)
    : bus_(std::move(bus)), cache_(cache), last_(last) {}

std::optional<MprisPlayer> MprisWindows::read(const QString &busName) const {
    bool late = false;
    const QVariantMap root = Properties(bus_, busName, QStringLiteral("org.mpris.MediaPlayer2"), late);
    const QVariantMap player =
        late ? QVariantMap() : Properties(bus_, busName, QStringLiteral("org.mpris.MediaPlayer2.Player"), late);
    if (late) {
        const auto it = last_.players.constFind(busName);
        if (it != last_.players.constEnd()) return *it;
        return std::nullopt;
    }
    if (root.isEmpty() && player.isEmpty()) {
        last_.players.remove(busName);
        return std::nullopt;
    }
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
    last_.players.insert(busName, p);
    return p;
}

QList<PublishedWindow> MprisWindows::windows() {
    players_.clear();
    QDBusConnectionInterface *iface = bus_.isConnected() ? bus_.interface() : nullptr;
    if (!iface) return {};
    const QDBusReply<QStringList> names = iface->registeredServiceNames();
    if (!names.isValid()) return {};
    last_.keepPlayers(names.value());
    for (const QString &name : names.value())
        if (name.startsWith(QLatin1String(kMprisPrefix)))
            if (std::optional<MprisPlayer> p = read(name)) players_ << *p;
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
    return cache_.get(QStringLiteral("mpris\n") + players_[i].busName, MprisDocument(players_[i]), nullptr);
}

} // namespace desktop
