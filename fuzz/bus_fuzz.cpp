// What the suite reads from the session bus: a program of the input sends signals, method
// calls and answers with values of any D-Bus type from one connection of a private bus to the
// readers on another: the player host's players, the desktop layer's players and peers, and
// the desktop interface our programs serve. Nothing may crash, and what the readers give
// stays within their sizes.
//
// The input is read as bytes: an operation byte, then what it needs. A value is a type byte
// and its content (see Value below); a list of values is a count byte and the values.
#include "fuzz/fuzz_input.h"
#include "platform/desktop/bus_values.h"
#include "platform/desktop/bus_windows.h"
#include "platform/desktop/desktop_bus_reader.h"
#include "platform/desktop/desktop_publisher.h"
#include "tests/support/private_bus.h"
#include "wmp-plugin/host/mpris_players.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QRect>
#include <QThread>

#include <cstdlib>

namespace {

const QString kMprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kPlayerName = QStringLiteral("org.mpris.MediaPlayer2.fuzz");
const QString kPeerName = QStringLiteral("org.sonvale.Desktop1.fuzz_1");
constexpr int kSkip = 77; // the replay test's skip status: no bus can start here

class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size)
        : data_(reinterpret_cast<const char *>(data), qsizetype(size)) {}
    bool atEnd() const { return pos_ >= data_.size(); }
    int byte() { return atEnd() ? 0 : static_cast<unsigned char>(data_[pos_++]); }
    QByteArray take(int n) {
        const QByteArray out = data_.mid(pos_, n);
        pos_ += out.size();
        return out;
    }
    // A length byte, then that many bytes as UTF-8.
    QString text() { return QString::fromUtf8(take(byte())); }

private:
    QByteArray data_;
    qsizetype pos_ = 0;
};

const QStringList kKeys = {QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata"),
                           QStringLiteral("Identity"),       QStringLiteral("DesktopEntry"),
                           QStringLiteral("xesam:title"),    QStringLiteral("xesam:artist"),
                           QStringLiteral("xesam:album"),    QStringLiteral("xesam:genre"),
                           QStringLiteral("xesam:url"),      QStringLiteral("mpris:length"),
                           QStringLiteral("mpris:trackid"),  QStringLiteral("mpris:artUrl"),
                           QStringLiteral("vlc:nowplaying"), QStringLiteral("xesam:contentCreated")};

// A key of the interfaces, or any text.
QString Key(Bytes &in) {
    const int k = in.byte();
    return k < kKeys.size() * 8 ? kKeys[k % kKeys.size()] : in.text();
}

QVariant Value(Bytes &in, int depth = 0);

QList<QVariant> Values(Bytes &in, int depth = 0) {
    QList<QVariant> out;
    const int n = in.byte() % 8;
    for (int i = 0; i < n && !in.atEnd(); ++i) out << Value(in, depth);
    return out;
}

QVariant Value(Bytes &in, int depth) {
    const int type = in.byte() % (depth >= 8 ? 9 : 15);
    switch (type) {
    case 0:
        return in.text();
    case 1:
        return qint32(in.byte() << 8 | in.byte()) - 20000;
    case 2:
        return qlonglong(in.byte()) * 1000003 * (in.byte() - 100);
    case 3:
        return bool(in.byte() & 1);
    case 4:
        return double(in.byte()) / 7;
    case 5: {
        QString path = QStringLiteral("/t");
        for (QChar c : in.text())
            if (c.isLetterOrNumber() && c.unicode() < 0x80) path += c;
        return QVariant::fromValue(QDBusObjectPath(path));
    }
    case 6:
        return in.take(in.byte());
    case 7: {
        QStringList list;
        for (int n = in.byte() % 20; n > 0 && !in.atEnd(); --n) list << in.text();
        return list;
    }
    case 8: {
        QList<int> list;
        for (int n = in.byte() % 20; n > 0 && !in.atEnd(); --n) list << in.byte();
        return QVariant::fromValue(list);
    }
    case 9:
        return QVariant::fromValue(QDBusVariant(Value(in, depth + 1)));
    case 10: {
        QVariantMap map;
        for (int n = in.byte() % 8; n > 0 && !in.atEnd(); --n) {
            const QString key = Key(in);
            map.insert(key, Value(in, depth + 1));
        }
        return map;
    }
    case 11:
        return QVariant(Values(in, depth + 1));
    case 12: {
        QMap<QString, QString> map;
        for (int n = in.byte() % 8; n > 0 && !in.atEnd(); --n) {
            const QString key = Key(in);
            map.insert(key, in.text());
        }
        return QVariant::fromValue(map);
    }
    case 13:
        return QVariant::fromValue(QRect(in.byte(), in.byte(), in.byte(), in.byte()));
    default: {
        QList<QRect> list;
        for (int n = in.byte() % 4; n > 0 && !in.atEnd(); --n) list << QRect(in.byte(), 0, 1, 1);
        return QVariant::fromValue(list);
    }
    }
}

// The other program: a player and a desktop peer that answer every call with what the input
// gives for that method (nothing given: an empty answer).
class OtherProgram : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &bus) override {
        QList<QVariant> args;
        {
            const QMutexLocker lock(&mutex_);
            args = answers_.value(m.member());
        }
        QDBusMessage reply = m.createReply();
        reply.setArguments(args);
        bus.send(reply);
        return true;
    }
    void setAnswer(const QString &member, const QList<QVariant> &args) {
        const QMutexLocker lock(&mutex_);
        answers_.insert(member, args);
    }
    void clear() {
        const QMutexLocker lock(&mutex_);
        answers_.clear();
    }

private:
    QMutex mutex_;
    QHash<QString, QList<QVariant>> answers_;
};

class NoDocuments : public desktop::DocumentSource {
public:
    QList<desktop::PublishedWindow> windows() override {
        return {{QStringLiteral("1"), QStringLiteral("c"), {}}};
    }
    void document(const QString &,
                  std::function<void(std::optional<desktop::PublishedDocument>)> done) override {
        done(std::nullopt);
    }
    bool reload(const QString &, const QString &) override { return false; }
    bool click(const QString &, const QString &, const QString &) override { return false; }
};

struct World {
    ~World() {
        thread.quit();
        thread.wait();
    }
    testsupport::PrivateBus bus;
    QThread thread; // the other program answers there while the reader waits for it
    QDBusConnection other{QString()};
    QDBusConnection reader{QString()};
    OtherProgram program;
    NoDocuments source;
    std::unique_ptr<desktop::DesktopPublisher> publisher;
    desktop::SnapshotCache cache;
    desktop::LastAnswers last;
};

World *world = nullptr;

const QStringList kMembers = {QStringLiteral("GetAll"),      QStringLiteral("Get"),
                              QStringLiteral("ListWindows"), QStringLiteral("GetDocument"),
                              QStringLiteral("Reload"),      QStringLiteral("Click")};

// Lets the reader take everything the other program sent so far: the answer to a call of
// the reader's comes after all of it, and what arrived waits in the reader's event queue.
void Settle() {
    QCoreApplication::processEvents();
    world->reader.call(QDBusMessage::createMethodCall(kPlayerName, kMprisPath,
                                                      QStringLiteral("org.sonvale.Fuzz"),
                                                      QStringLiteral("Ping")),
                       QDBus::Block, 2000);
    QCoreApplication::processEvents();
    world->reader.call(QDBusMessage::createMethodCall(kPlayerName, kMprisPath,
                                                      QStringLiteral("org.sonvale.Fuzz"),
                                                      QStringLiteral("Ping")),
                       QDBus::Block, 2000);
    QCoreApplication::processEvents();
}

void ReadEverything() {
    desktop::MprisWindows players(world->reader, world->cache, world->last);
    for (const desktop::PublishedWindow &w : players.windows()) {
        FUZZ_CHECK(w.text.size() <= desktop::bus::kMaxTextChars);
        if (const auto doc = players.document(w.path)) doc->elementCount();
    }
    const desktop::DesktopBusReader peers(world->reader);
    if (const auto windows = peers.windows(kPeerName)) {
        FUZZ_CHECK(windows->size() <= 1024);
        for (const desktop::PublishedWindow &w : *windows)
            FUZZ_CHECK(w.path.size() <= desktop::bus::kMaxTextChars &&
                       w.text.size() <= desktop::bus::kMaxTextChars);
    }
    if (const auto doc = peers.document(kPeerName, QStringLiteral("1.1")))
        FUZZ_CHECK(doc->html.size() <= 4 * 1024 * 1024);
    peers.reload(kPeerName, QStringLiteral("1.1"), QString());
    peers.click(kPeerName, QStringLiteral("1.1"), QString(), QStringLiteral("x"));
}

void SetUpWorld() {
    static int argc = 1;
    static char name[] = "fuzz_bus";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<QMap<QString, QString>>();
    qDBusRegisterMetaType<QList<QRect>>();
    world = new World;
    // The private bus daemon ends with the run, whichever way it ends; the rest of the world
    // goes with the process.
    std::atexit([] { world->bus.stop(); });
    QString why;
    if (!world->bus.start(&why)) {
        std::fprintf(stderr, "no private bus: %s\n", qPrintable(why));
        // Only a machine without the daemon skips; one that did not start fails.
        std::exit(world->bus.missing() ? kSkip : 1);
    }
    world->thread.start();
    world->program.moveToThread(&world->thread);
    world->other = world->bus.connect(QStringLiteral("other"));
    world->reader = world->bus.connect(QStringLiteral("reader"));
    if (!world->other.registerVirtualObject(kMprisPath, &world->program) ||
        !world->other.registerVirtualObject(QStringLiteral("/org/sonvale/Desktop1"), &world->program) ||
        !world->other.registerService(kPlayerName) || !world->other.registerService(kPeerName)) {
        std::fprintf(stderr, "the other program cannot take its names\n");
        std::exit(1);
    }
    world->publisher = std::make_unique<desktop::DesktopPublisher>(QStringLiteral("reader"), &world->source);
    world->publisher->start(world->reader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 8192) return -1;
    if (!world) SetUpWorld();
    Bytes in(data, size);
    world->program.clear();
    wmp::MprisPlayers players(world->reader);
    players.start();
    while (!in.atEnd()) {
        switch (in.byte() % 5) {
        case 0: { // the players' signal, with any arguments
            QDBusMessage s =
                QDBusMessage::createSignal(kMprisPath, kProperties, QStringLiteral("PropertiesChanged"));
            s.setArguments(Values(in));
            world->other.send(s);
            break;
        }
        case 1: { // the answer to one method from now on
            const QString member = kMembers[in.byte() % kMembers.size()];
            world->program.setAnswer(member, Values(in));
            break;
        }
        case 2: { // a call of our desktop interface, with any arguments
            const QString member =
                in.byte() % 8 < kMembers.size() ? kMembers[in.byte() % kMembers.size()] : in.text();
            QDBusMessage call = QDBusMessage::createMethodCall(
                world->reader.baseService(), QStringLiteral("/org/sonvale/Desktop1"),
                QStringLiteral("org.sonvale.Desktop1"), member);
            call.setArguments(Values(in));
            world->other.send(call);
            break;
        }
        case 3: // the player changes its name's owner: the host reads it anew
            players.start();
            break;
        default:
            Settle();
            ReadEverything();
            break;
        }
    }
    Settle();
    ReadEverything();
    if (const wmp::MprisPlayer *p = players.followed()) FUZZ_CHECK(p->state >= 0 && p->state <= 3);
    return 0;
}
