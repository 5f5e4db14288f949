// The real programs, started as a user starts them (offscreen, a temporary HOME): a page that
// sizes the window, writes a file and quits; the placement kept for the next start; the
// navigation message of an unreachable start; the pages published on a private session bus.
#include "framework/registry_settings.h"
#include "framework/tests/temp_env.h"
#include "platform/desktop/desktop_bus_reader.h"
#include "platform/shell/folders.h"
#include "tests/support/http_test_server.h"
#include "tests/support/private_bus.h"
#include "web-host/tests/web_host_fixture.h"
#include "web-host/tests/web_host_parts.h"
#include "web-host/tests/web_host_program.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

using webhosttest::Program;
using webhosttest::ReadAll;

class ProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        site = env.path(QStringLiteral("site"));
        QDir().mkpath(site);
        messages = env.path(QStringLiteral("messages.log"));
        env.setVariable("SONVALE_MESSAGE_LOG", QFile::encodeName(messages));
        shell::SetVersionInfo(shell::BuildVersionInfo(QStringLiteral("Pellisto")));
    }
    QString DataFile(const QString &name) const { return env.path(QStringLiteral("data/Pellisto/")) + name; }

    fwtest::TempEnv env;
    QString site, messages;
};

const char *const kSizeWriteQuit = R"(<html><head><title>Player</title>
<script name="browser" index="0" language="VBScript">
Sub Main()
  Dim f
  Set f = FileIO()
  If Not f.OpenFile("run.txt", 8) Then f.CreateFile "run.txt"
  f.WriteLine frmMain.Left & ";" & frmMain.Top & ";" & mtFormSizeAndPosition
  f.CloseFile
  Size 400, 300
  frmMain.Left = 1500
  frmMain.Top = 1200
  Quit
End Sub
</script></head><body>player</body></html>)";

} // namespace

TEST_F(ProgramsTest, PlayerPageSizesWritesAFileQuitsAndTheNextStartUsesThePlace) {
    webhosttest::WriteFile(site + QStringLiteral("/index.htm"), QString::fromUtf8(kSizeWriteQuit));
    {
        Program run(QStringLiteral("pellisto"), {site}, QProcessEnvironment::systemEnvironment());
        ASSERT_TRUE(run.finished(60000));
        EXPECT_EQ(run.exitCode(), 0);
    }
    const QStringList first =
        QString::fromUtf8(ReadAll(DataFile(QStringLiteral("run.txt")))).split(QStringLiteral("\r\n"));
    ASSERT_GE(first.size(), 1);
    EXPECT_TRUE(first[0].endsWith(QStringLiteral(";"))) << first[0].toStdString(); // nothing stored yet
    const QString pos =
        fw::GetSettingHKCU(QStringLiteral("Form"), QStringLiteral("Pos"), QString()).toString();
    const QStringList parts = pos.split(u';');
    ASSERT_EQ(parts.size(), 4) << pos.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("1500"));
    EXPECT_EQ(parts[1], QStringLiteral("1200"));
    EXPECT_GE(parts[2].toInt(), 400 * 15); // the outer size around a 400 x 300 client area
    EXPECT_GE(parts[3].toInt(), 300 * 15);

    {
        Program run(QStringLiteral("pellisto"), {site}, QProcessEnvironment::systemEnvironment());
        ASSERT_TRUE(run.finished(60000));
    }
    const QStringList second =
        QString::fromUtf8(ReadAll(DataFile(QStringLiteral("run.txt")))).split(QStringLiteral("\r\n"));
    ASSERT_GE(second.size(), 2);
    EXPECT_EQ(second[1], QStringLiteral("1500;1200;") + pos); // twips of the whole window
    // The private temporary folder went with the program.
    EXPECT_TRUE(QDir(env.path(QStringLiteral("tmp")))
                    .entryList({QStringLiteral("pellisto-*")}, QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST_F(ProgramsTest, UnreachableStartLogsTheNavigationMessageAndTheInformationWindowCloses) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
    probe.close();
    // One language per box: the one the user chose for the suite, else the system's.
    const QString english = QStringLiteral(
        "Pellisto · Navigation Error\t16\tCould not navigate to the following address.\\nPlease make sure "
        "that an internet connection to this address can be established and try again.\\n\\nIndex: "
        "0\\nURL: %1index.htm\\nStatus: 800C0004 (Unable to connect to server.)\n");
    const QString german = QStringLiteral(
        "Pellisto · Navigationsfehler\t16\tDie folgende Adresse konnte nicht erreicht werden.\\nBitte "
        "stellen Sie sicher, dass eine Internetverbindung zu dieser Adresse aufgebaut werden kann und "
        "versuchen Sie es dann noch einmal.\\n\\nIndex: 0\\nURL: %1index.htm\\nStatus: 800C0004 (Keine "
        "Verbindung zum Server möglich.)\n");
    const struct {
        const char *lang, *chosen;
        QString expected;
    } cases[] = {
        {"C.UTF-8", "", english},
        {"de_DE.UTF-8", "", german},
        {"en_GB.UTF-8", "deutsch", german},
        {"de_DE.UTF-8", "english", english},
        {"de_DE.UTF-8", "../elsewhere", german}, // no file of the program folder: the system's
    };
    const QString userIni = env.path(QStringLiteral("config/Sonvale/Sonvale.ini"));
    QDir().mkpath(QFileInfo(userIni).path());
    for (const auto &c : cases) {
        QFile::remove(messages);
        webhosttest::WriteFile(userIni,
                               QStringLiteral("[General]\r\nLanguage=%1\r\n").arg(QLatin1String(c.chosen)));
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("LC_ALL"));
        e.remove(QStringLiteral("LC_MESSAGES"));
        e.remove(QStringLiteral("LANGUAGE"));
        e.insert(QStringLiteral("LANG"), QLatin1String(c.lang));
        Program run(QStringLiteral("pellisto"), {refused}, e);
        ASSERT_TRUE(webhosttest::WaitFor([&] { return ReadAll(messages).contains("Status: "); }, 60000));
        QTest::qWait(1500);
        EXPECT_FALSE(run.finished(0)); // the player stays, laid out for the browser's error page
        EXPECT_EQ(QString::fromUtf8(ReadAll(messages)), c.expected.arg(refused)) << c.lang << " " << c.chosen;
    }
    QFile::remove(userIni);

    // The information window with a folder that has no index page closes by itself.
    QFile::remove(messages);
    Program info(QStringLiteral("quibbet"), {site}, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(info.finished(60000));
    EXPECT_EQ(info.exitCode(), 0);
    EXPECT_TRUE(ReadAll(messages).startsWith("Quibbet · Navigation Error\t16\t"));
    EXPECT_TRUE(ReadAll(messages).contains("Status: 800C0006 (Requested object is not found.)"));
}

TEST_F(ProgramsTest, WithoutACommandLineThePlayerOpensTheHomePageSiteOfTheLanguageFile) {
    // One address for the About link and the pages: the language file's home page, whose site
    // the player's default start location lies on.
    testsupport::HttpTestServer server;
    ASSERT_PART_STARTS(webhosttest::StartHttp(
        server,
        QJsonObject{{QStringLiteral("/player/index.htm"),
                     QJsonObject{{QStringLiteral("body"), QString::fromLatin1(kSizeWriteQuit)},
                                 {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"),
                                                                          QStringLiteral("text/html")}}}}}}));
    // A program folder of its own: the player and its language files, the home page pointing
    // at the test's server.
    const QString program = env.path(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(SONVALE_BIN_DIR "/pellisto"), program + QStringLiteral("/pellisto")));
    for (const char *language : {"english", "deutsch"}) {
        const QString name = QLatin1String(language) + QStringLiteral(".lang");
        QStringList lines =
            QString::fromUtf8(ReadAll(QStringLiteral(SONVALE_BIN_DIR "/") + name)).split(u'\n');
        for (QString &l : lines)
            if (l.startsWith(QStringLiteral("homepage=")))
                l = QStringLiteral("homepage=") + server.Url(QStringLiteral("/sonvale/")).toString();
        webhosttest::WriteFile(program + u'/' + name, lines.join(u'\n'));
    }
    QProcess run;
    run.setProgram(program + QStringLiteral("/pellisto"));
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    run.setProcessEnvironment(e);
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start();
    ASSERT_TRUE(run.waitForStarted(10000));
    const bool ended = run.waitForFinished(60000);
    if (!ended) {
        run.kill();
        run.waitForFinished(5000);
    }
    EXPECT_TRUE(server.Requests().contains("\"/player/index.htm\"")) << server.Requests().toStdString();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(QFile::exists(DataFile(QStringLiteral("run.txt"))));
    EXPECT_FALSE(QFile::exists(messages)) << ReadAll(messages).toStdString();
}

TEST_F(ProgramsTest, PagesArePublishedOnTheSessionBus) {
    testsupport::PrivateBus bus;
    ASSERT_PART_STARTS(webhosttest::StartBus(bus));
    webhosttest::WriteFile(
        site + QStringLiteral("/index.htm"),
        QStringLiteral("<html><head><title>Radio Sonvale</title></head><body><div id='artist'>Some "
                       "Artist</div><iframe name='info' src='info.htm'></iframe></body></html>"));
    webhosttest::WriteFile(site + QStringLiteral("/info.htm"),
                           QStringLiteral("<html><body><span id='title'>A Song</span></body></html>"));
    Program run(QStringLiteral("pellisto"), {site}, bus.environment());
    desktop::DesktopBusReader reader(bus.connect(QStringLiteral("reader")));
    const QString peer = QStringLiteral("org.sonvale.Desktop1.pellisto_%1").arg(run.pid());
    ASSERT_TRUE(webhosttest::WaitFor([&] { return reader.peers().contains(peer); }, 30000));
    std::optional<desktop::PublishedDocument> doc;
    ASSERT_TRUE(webhosttest::WaitFor(
        [&] {
            doc = reader.document(peer, QStringLiteral("1.1"));
            return doc && doc->title == QStringLiteral("Radio Sonvale") && !doc->frames.isEmpty() &&
                   doc->frames[0].html.contains(QStringLiteral("A Song"));
        },
        30000));
    EXPECT_TRUE(doc->html.contains(QStringLiteral("Some Artist")));
    EXPECT_EQ(doc->url, QUrl::fromLocalFile(site + QStringLiteral("/index.htm")).toString());
    EXPECT_EQ(doc->frames[0].path, QStringLiteral("0"));
    EXPECT_EQ(doc->frames[0].name, QStringLiteral("info"));
    const auto windows = reader.windows(peer);
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 4);
    EXPECT_EQ((*windows)[0].text, QStringLiteral("Pellisto"));
    EXPECT_EQ((*windows)[1].path, QStringLiteral("1.1"));
    EXPECT_EQ((*windows)[1].className, QStringLiteral("Internet Explorer_Server"));
    EXPECT_FALSE(reader.document(peer, QStringLiteral("9")).has_value());
}

// A page whose script keeps its renderer busy holds every fresh read of it; a reader, which
// waits 200 ms, still gets the page as it was last read, and the new content once the page
// is free again.
TEST_F(ProgramsTest, APageBusyInItsScriptIsStillReadOnTheSessionBus) {
    testsupport::PrivateBus bus;
    ASSERT_PART_STARTS(webhosttest::StartBus(bus));
    webhosttest::WriteFile(
        site + QStringLiteral("/index.htm"),
        QStringLiteral("<html><head><title>Radio Sonvale</title></head><body><p id='artist'>Artist 1</p>"
                       "<button id='busy' onclick=\"var t = Date.now(); while (Date.now() - t < 3000) {}"
                       " document.getElementById('artist').textContent = 'Artist ' + 2;\">busy</button>"
                       "</body></html>"));
    Program run(QStringLiteral("pellisto"), {site}, bus.environment());
    desktop::DesktopBusReader reader(bus.connect(QStringLiteral("reader")));
    const QString peer = QStringLiteral("org.sonvale.Desktop1.pellisto_%1").arg(run.pid());
    const QString page = QStringLiteral("1.1");
    auto shows = [&](const char *artist) {
        const std::optional<desktop::PublishedDocument> doc = reader.document(peer, page);
        return doc && doc->html.contains(QLatin1String(artist));
    };
    ASSERT_TRUE(webhosttest::WaitFor([&] { return shows("Artist 1"); }, 30000));

    ASSERT_TRUE(reader.click(peer, page, QString(), QStringLiteral("busy")));
    QThread::msleep(300); // the click's script is running now
    EXPECT_TRUE(shows("Artist 1")) << "a busy page gave no document";
    EXPECT_TRUE(webhosttest::WaitFor([&] { return shows("Artist 2"); }, 30000));
}
