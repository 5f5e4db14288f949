// A desktop player for the tests: owns org.mpris.MediaPlayer2.<argv[1]> and answers the
// Player interface's properties. Commands on standard input, one a line:
//   status Playing|Paused|Stopped        announce a new PlaybackStatus
//   meta {json}                          announce new Metadata
//   play {json}                          new Metadata and Playing in one announcement
//   invalidate {json}                    new Metadata, announced only as invalidated
//   malformed                            PropertiesChanged signals of every wrong form; until the
//                                        next play, answers of the wrong types too
//   quit
// With "broken" after the name, it answers with the wrong types from the start.
// JSON strings become s, arrays of strings as, whole numbers x, {"o": path} an object path.
// Prints "ready" when its name is on the bus and "ok" after each command.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QVariant FromJson(const QJsonValue &v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return qlonglong(v.toDouble());
    if (v.isBool()) return v.toBool();
    if (v.isArray()) {
        QStringList list;
        for (const QJsonValue &e : v.toArray()) list << e.toString();
        return list;
    }
    if (v.isObject() && v.toObject().contains(QStringLiteral("o")))
        return QVariant::fromValue(QDBusObjectPath(v.toObject().value(QStringLiteral("o")).toString()));
    return {};
}

QVariantMap Metadata(const QByteArray &json) {
    QVariantMap m;
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    for (auto it = o.begin(); it != o.end(); ++it) m.insert(it.key(), FromJson(it.value()));
    return m;
}

class Player : public QDBusVirtualObject {
public:
    QString status = QStringLiteral("Stopped");
    QVariantMap metadata;
    bool broken = false;

    QVariantMap all() const {
        return {{QStringLiteral("PlaybackStatus"), status},
                {QStringLiteral("Metadata"), QVariant::fromValue(metadata)},
                {QStringLiteral("CanPlay"), true}};
    }
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &bus) override {
        if (m.interface() != kProperties) return false;
        const QList<QVariant> args = m.arguments();
        if (broken && m.member() == QLatin1String("GetAll")) {
            const QMap<QString, QString> texts{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}};
            bus.send(m.createReply(QVariant::fromValue(texts)));
            return true;
        }
        if (broken && m.member() == QLatin1String("Get")) {
            bus.send(m.createReply(QStringLiteral("Playing")));
            return true;
        }
        if (m.member() == QLatin1String("GetAll")) {
            bus.send(m.createReply(QVariant::fromValue(all())));
            return true;
        }
        if (m.member() == QLatin1String("Get") && args.size() == 2) {
            const QVariantMap a = all();
            const QString name = args[1].toString();
            if (!a.contains(name)) {
                bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), name));
                return true;
            }
            bus.send(m.createReply(QVariant::fromValue(QDBusVariant(a.value(name)))));
            return true;
        }
        return false;
    }
};

void Announce(const QVariantMap &changed, const QStringList &invalidated) {
    QDBusMessage s = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
    s << kPlayer << QVariant::fromValue(changed) << invalidated;
    QDBusConnection::sessionBus().send(s);
}

void Send(const QList<QVariant> &args) {
    QDBusMessage s = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
    s.setArguments(args);
    QDBusConnection::sessionBus().send(s);
}

QVariant Wrapped(const QVariant &v, int times) {
    QVariant out = v;
    for (int i = 0; i < times; ++i) out = QVariant::fromValue(QDBusVariant(out));
    return out;
}

// Each signal has a wrong type somewhere a reader could trip over it.
void AnnounceMalformed() {
    const QMap<QString, QString> texts{{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")}};
    const QStringList none;
    const QStringList both{QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata")};
    Send({kPlayer, QVariant::fromValue(texts), none});
    Send({kPlayer, QVariant::fromValue(texts)});
    Send({kPlayer});
    Send({});
    Send({7, QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")}}, none});
    Send({kPlayer, QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")}}, 5});
    Send({kPlayer,
          QVariantMap{{QStringLiteral("PlaybackStatus"), 2},
                      {QStringLiteral("Metadata"), QStringLiteral("x")}},
          none});
    Send({kPlayer, QVariantMap{{QStringLiteral("Metadata"), QVariant::fromValue(texts)}}, none});
    Send({kPlayer, QVariantMap{{QStringLiteral("PlaybackStatus"), QVariant::fromValue(QRect(1, 2, 3, 4))}},
          none});
    const QVariantMap oddMeta{{QStringLiteral("xesam:title"), QVariant::fromValue(QPoint(1, 2))},
                              {QStringLiteral("xesam:artist"), QVariant::fromValue(QList<int>{1, 2})},
                              {QStringLiteral("xesam:genre"), QVariant::fromValue(QList<QRect>{QRect()})},
                              {QStringLiteral("xesam:album"), QByteArray("\xff\xfe")},
                              {QStringLiteral("mpris:length"), QStringLiteral("long")},
                              {QStringLiteral("mpris:trackid"), 12},
                              {QStringLiteral("xesam:url"), Wrapped(QVariant::fromValue(QList<int>{3}), 30)}};
    Send({kPlayer, QVariantMap{{QStringLiteral("Metadata"), oddMeta}}, none});
    Send({kPlayer, QVariantMap{{QStringLiteral("Metadata"), Wrapped(QVariant::fromValue(texts), 3)}}, both});
    Send({kPlayer, QVariantMap{}, both});
}

void Say(const char *text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    qDBusRegisterMetaType<QMap<QString, QString>>();
    qDBusRegisterMetaType<QList<QRect>>();
    Player player;
    player.broken = argc > 2 && qstrcmp(argv[2], "broken") == 0;
    if (!bus.registerVirtualObject(kPath, &player) ||
        !bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.") + QString::fromLocal8Bit(argv[1])))
        return 3;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buf, n);
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            const QByteArray word = line.left(line.indexOf(' ') < 0 ? line.size() : line.indexOf(' '));
            const QByteArray rest = line.mid(word.size()).trimmed();
            if (word == "status") {
                player.status = QString::fromUtf8(rest);
                Announce({{QStringLiteral("PlaybackStatus"), player.status}}, {});
            } else if (word == "meta") {
                player.metadata = Metadata(rest);
                Announce({{QStringLiteral("Metadata"), QVariant::fromValue(player.metadata)}}, {});
            } else if (word == "malformed") {
                player.broken = true;
                AnnounceMalformed();
            } else if (word == "play") {
                player.broken = false;
                player.metadata = Metadata(rest);
                player.status = QStringLiteral("Playing");
                Announce({{QStringLiteral("Metadata"), QVariant::fromValue(player.metadata)},
                          {QStringLiteral("PlaybackStatus"), player.status}},
                         {});
            } else if (word == "invalidate") {
                player.metadata = Metadata(rest);
                Announce({}, {QStringLiteral("Metadata")});
            } else if (word == "quit") {
                app.quit();
                return;
            }
            Say("ok");
        }
    });
    Say("ready");
    return app.exec();
}
