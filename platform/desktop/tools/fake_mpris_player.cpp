// A media player on the session bus for tests: owns org.mpris.MediaPlayer2.<name> (each
// --name given; one program may stand for several players) and answers
// the properties of its two interfaces. Prints "ready" once its name is on the bus. With
// --state, that file's "key=value" lines (title, artist, album, status) are read at each call.
// --wrong-types: every property of another type than the interface's; --text-dictionary: the
// answer to GetAll a dictionary of texts instead of variants; --delay: each answer that many
// ms after the call.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QRect>
#include <QTimer>
#include <cstdio>

namespace {

class Player : public QDBusVirtualObject {
public:
    QVariantMap root, player;
    QString stateFile;
    bool textDictionary = false;
    int delayMs = 0;
    QString introspect(const QString &) const override { return {}; }
    void readState() {
        QFile f(stateFile);
        if (stateFile.isEmpty() || !f.open(QIODevice::ReadOnly)) return;
        QVariantMap meta = player.value(QStringLiteral("Metadata")).toMap();
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0) continue;
            const QString key = line.left(eq), value = line.mid(eq + 1);
            if (key == QLatin1String("status"))
                player.insert(QStringLiteral("PlaybackStatus"), value);
            else if (key == QLatin1String("artist"))
                meta.insert(QStringLiteral("xesam:artist"), QStringList{value});
            else
                meta.insert(QStringLiteral("xesam:") + key, value);
        }
        player.insert(QStringLiteral("Metadata"), meta);
    }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties")) return false;
        const bool read = message.member() == QLatin1String("GetAll") || message.member() == QLatin1String("Get");
        if (delayMs <= 0 || !read) return answer(message, connection);
        QTimer::singleShot(delayMs, [this, message, bus = connection] { answer(message, bus); });
        return true;
    }
    bool answer(const QDBusMessage &message, const QDBusConnection &connection) {
        readState();
        const QString iface = message.arguments().value(0).toString();
        const QVariantMap &props = iface == QLatin1String("org.mpris.MediaPlayer2") ? root : player;
        if (message.member() == QLatin1String("GetAll") && textDictionary) {
            QMap<QString, QString> texts;
            for (auto it = props.begin(); it != props.end(); ++it)
                texts.insert(it.key(), it.value().toString());
            connection.send(message.createReply(QVariant::fromValue(texts)));
            return true;
        }
        if (message.member() == QLatin1String("GetAll")) {
            connection.send(message.createReply(QVariant(props)));
            return true;
        }
        if (message.member() == QLatin1String("Get")) {
            const QString name = message.arguments().value(1).toString();
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(props.value(name)))));
            return true;
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QStringList keys = {QStringLiteral("name"),   QStringLiteral("identity"), QStringLiteral("entry"),
                              QStringLiteral("status"), QStringLiteral("title"),    QStringLiteral("artist"),
                              QStringLiteral("album"),  QStringLiteral("art"),      QStringLiteral("url"),
                              QStringLiteral("genre"),  QStringLiteral("state"),    QStringLiteral("delay")};
    for (const QString &k : keys) p.addOption(QCommandLineOption(k, k, k));
    p.addOption(QCommandLineOption(QStringLiteral("wrong-types")));
    p.addOption(QCommandLineOption(QStringLiteral("text-dictionary")));
    p.process(app);
    qDBusRegisterMetaType<QMap<QString, QString>>();
    Player player;
    player.root.insert(QStringLiteral("Identity"), p.value(QStringLiteral("identity")));
    player.root.insert(QStringLiteral("DesktopEntry"), p.value(QStringLiteral("entry")));
    player.player.insert(QStringLiteral("PlaybackStatus"), p.value(QStringLiteral("status")));
    QVariantMap meta;
    meta.insert(QStringLiteral("xesam:title"), p.value(QStringLiteral("title")));
    meta.insert(QStringLiteral("xesam:artist"),
                p.value(QStringLiteral("artist")).split(u'|', Qt::SkipEmptyParts));
    meta.insert(QStringLiteral("xesam:genre"),
                p.value(QStringLiteral("genre")).split(u'|', Qt::SkipEmptyParts));
    meta.insert(QStringLiteral("xesam:album"), p.value(QStringLiteral("album")));
    meta.insert(QStringLiteral("mpris:artUrl"), p.value(QStringLiteral("art")));
    if (p.isSet(QStringLiteral("url")))
        meta.insert(QStringLiteral("xesam:url"), p.value(QStringLiteral("url")));
    meta.insert(QStringLiteral("mpris:length"), qlonglong(180000000));
    player.player.insert(QStringLiteral("Metadata"), meta);
    player.stateFile = p.value(QStringLiteral("state"));
    player.textDictionary = p.isSet(QStringLiteral("text-dictionary"));
    player.delayMs = p.value(QStringLiteral("delay")).toInt();
    if (p.isSet(QStringLiteral("wrong-types"))) {
        player.root.insert(QStringLiteral("Identity"), 5);
        player.root.insert(QStringLiteral("DesktopEntry"), QStringList{QStringLiteral("entry")});
        player.player.insert(QStringLiteral("PlaybackStatus"), QVariant::fromValue(QRect(1, 2, 3, 4)));
        const QVariantMap wrong{{QStringLiteral("xesam:title"), QVariant::fromValue(QList<int>{1, 2})},
                                {QStringLiteral("xesam:artist"), QVariant::fromValue(QRect(0, 0, 1, 1))},
                                {QStringLiteral("xesam:genre"), QVariantMap{{QStringLiteral("g"), 1}}},
                                {QStringLiteral("xesam:album"), 7},
                                {QStringLiteral("xesam:url"), QByteArray("http://x.test/")},
                                {QStringLiteral("mpris:artUrl"), true}};
        player.player.insert(QStringLiteral("Metadata"), wrong);
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), &player)) {
        std::fprintf(stderr, "cannot register the player\n");
        return 1;
    }
    for (const QString &name : p.values(QStringLiteral("name")))
        if (!bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.") + name)) {
            std::fprintf(stderr, "cannot register the player\n");
            return 1;
        }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
