// The org.sonvale.Desktop1 publisher and reader on a private session bus.
#include "platform/desktop/desktop_bus_reader.h"
#include "tests/support/private_bus.h"
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class DesktopPublisherTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (!bus.start(&why)) GTEST_SKIP() << qPrintable(why);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { testsupport::StopHelper(peer); }
    // Starts the test peer; returns its bus name.
    QString startPeer(QStringList args) {
        const QString line = testsupport::StartReadyHelper(peer, QStringLiteral(SONVALE_TEST_PUBLISHER), args,
                                                           bus.environment());
        return line.startsWith(QLatin1String("ready ")) ? line.mid(6) : QString();
    }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    testsupport::PrivateBus bus;
    QTemporaryDir dir;
    QProcess peer;
};

TEST_F(DesktopPublisherTest, ReaderFindsPeerAndReadsItsWindowsDocumentsAndActions) {
    WriteFile(file("page.html"), "<html><title>Radio</title><body><b id=\"artist\">Ümit</b></body></html>");
    WriteFile(file("info.html"), "<p>frame</p>");
    const QString name = startPeer(
        {QStringLiteral("--name"), QStringLiteral("player host"), QStringLiteral("--text"),
         QStringLiteral("Radio Eins - Player"), QStringLiteral("--page"), file("page.html"),
         QStringLiteral("--frame"), file("info.html"), QStringLiteral("--url"),
         QStringLiteral("http://radio.test/"), QStringLiteral("--title"), QStringLiteral("Radio"),
         QStringLiteral("--log"), file("actions.log"), QStringLiteral("--delay"), QStringLiteral("40")});
    ASSERT_FALSE(name.isEmpty()) << qPrintable(QString::fromLocal8Bit(peer.readAllStandardError()));
    EXPECT_EQ(name, QStringLiteral("org.sonvale.Desktop1.player_host_%1").arg(peer.processId()));

    desktop::DesktopBusReader reader(bus.connect(QStringLiteral("reader")));
    EXPECT_EQ(reader.peers(), QStringList{name});

    const auto windows = reader.windows(name);
    ASSERT_TRUE(windows.has_value());
    ASSERT_EQ(windows->size(), 4);
    EXPECT_EQ(windows->at(0).path, QStringLiteral("1"));
    EXPECT_EQ(windows->at(0).text, QStringLiteral("Radio Eins - Player"));
    EXPECT_EQ(windows->at(1).path, QStringLiteral("1.1"));
    EXPECT_EQ(windows->at(1).className, QStringLiteral("Internet Explorer_Server"));

    // The peer answers later than the call returns on its side (delayed reply).
    const auto doc = reader.document(name, QStringLiteral("1.1"));
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->url, QStringLiteral("http://radio.test/"));
    EXPECT_EQ(doc->title, QStringLiteral("Radio"));
    EXPECT_TRUE(doc->html.contains(QStringLiteral("Ümit")));
    ASSERT_EQ(doc->frames.size(), 1);
    EXPECT_EQ(doc->frames[0].path, QStringLiteral("0"));
    EXPECT_EQ(doc->frames[0].name, QStringLiteral("info"));
    EXPECT_EQ(doc->frames[0].url, QStringLiteral("http://radio.test/info.html"));
    EXPECT_EQ(doc->frames[0].html, QStringLiteral("<p>frame</p>"));

    // The page changes: the next call reads it afresh.
    WriteFile(file("page.html"), "<body>changed</body>");
    EXPECT_EQ(reader.document(name, QStringLiteral("1.1"))->html, QStringLiteral("<body>changed</body>"));

    EXPECT_FALSE(reader.document(name, QStringLiteral("1")).has_value()) << "no document: error reply";
    QElapsedTimer hung;
    hung.start();
    EXPECT_FALSE(reader.document(name, QStringLiteral("2.1")).has_value()) << "a peer that never answers";
    EXPECT_LT(hung.elapsed(), 2000);

    EXPECT_TRUE(reader.reload(name, QStringLiteral("1.1"), QString()));
    EXPECT_TRUE(reader.click(name, QStringLiteral("1.1"), QStringLiteral("0"), QStringLiteral("play")));
    EXPECT_FALSE(reader.click(name, QStringLiteral("1"), QString(), QStringLiteral("3")));
    QFile log(file("actions.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("reload\t1.1\t\nclick\t1.1\t0\tplay\n"));

    EXPECT_FALSE(reader.windows(QStringLiteral("org.sonvale.Desktop1.gone_1")).has_value());
}

TEST_F(DesktopPublisherTest, StopReleasesTheNameAndStartNeedsABus) {
    struct Empty : desktop::DocumentSource {
        QList<desktop::PublishedWindow> windows() override { return {}; }
        void document(const QString &,
                      std::function<void(std::optional<desktop::PublishedDocument>)> done) override {
            done(std::nullopt);
        }
        bool reload(const QString &, const QString &) override { return false; }
        bool click(const QString &, const QString &, const QString &) override { return false; }
    } source;
    desktop::DesktopPublisher publisher(QStringLiteral("pellisto"), &source);
    EXPECT_FALSE(publisher.start(QDBusConnection(QStringLiteral("not-connected"))));
    QDBusConnection other = bus.connect(QStringLiteral("other"));
    ASSERT_TRUE(publisher.start(bus.connect(QStringLiteral("publisher"))));
    EXPECT_TRUE(other.interface()->isServiceRegistered(publisher.serviceName()).value());
    publisher.stop();
    EXPECT_FALSE(other.interface()->isServiceRegistered(publisher.serviceName()).value());
    ASSERT_TRUE(publisher.start(bus.connect(QStringLiteral("publisher"))));
    EXPECT_TRUE(other.interface()->isServiceRegistered(publisher.serviceName()).value());
}

TEST(DesktopServiceName, IsAValidBusNameElement) {
    const struct {
        const char *program;
        qint64 pid;
        const char *name;
    } cases[] = {
        {"pellisto", 4711, "org.sonvale.Desktop1.pellisto_4711"},
        {"sonvale-player-host", 12, "org.sonvale.Desktop1.sonvale-player-host_12"},
        {"a.b c/ü", 3, "org.sonvale.Desktop1.a_b_c___3"},
        {"9lives", 1, "org.sonvale.Desktop1._9lives_1"},
        {"", 5, "org.sonvale.Desktop1._5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(desktop::ServiceNameFor(QString::fromUtf8(c.program), c.pid), QString::fromLatin1(c.name))
            << c.program;
}

} // namespace
