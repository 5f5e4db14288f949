// The station list and the media-data button of the Recording tab: web entries play in the
// hidden station browser, which the web-page provider then finds as the program's own window;
// other entries start programs without a shell; the Media Player plug-in is registered again.
#include "main_window_fixture.h"
#include "recorder/ui/station_browser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace rec;
using namespace rec::testing;
using fw::forms::SetListIndex;

namespace {

// An HTTP server on 127.0.0.1 that serves a station page and its frame.
class StationServer : public QTcpServer {
public:
    StationServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    const QByteArray request = s->readAll();
                    const bool frame = request.startsWith("GET /info.html");
                    const QByteArray body =
                        frame
                            ? QByteArray("<html><body><b id=\"artist\">Die \xc3\x84rzte</b></body></html>")
                            : QByteArray("<html><head><title>Radio Eins | Live</title></head><body>"
                                         "<h1 id=\"station\">Radio Eins</h1>"
                                         "<iframe name=\"info\" src=\"/info.html\"></iframe></body></html>");
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
};

bool WaitFor(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace

class StationList : public MainWindowTest {
protected:
    void Stations(const QByteArray &entries) {
        ProgramFile("SonvaleFix.ini", "[URLs]\r\n" + entries);
        Open();
    }
};

TEST_F(StationList, ProgressShowsPercentWithTwoDecimals) {
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(ProgressText(-1, 100), QString());
    EXPECT_EQ(ProgressText(25, 100), QStringLiteral("25.00%"));
    EXPECT_EQ(ProgressText(1, 2), QStringLiteral("50.00%"));
    EXPECT_EQ(ProgressText(5, 0), QString()) << "no division by zero";
}

TEST_F(StationList, OtherEntriesStartProgramsWithExpandedPlaceholdersAndNoShell) {
    qputenv("SONVALE_TEST_PLAYER", "/opt/player/bin/play");
    Stations("Radio Eins=http://radio.test/\r\n"
             "Local player=%SONVALE_TEST_PLAYER% --station \"Radio Zwei\" ;rm -rf ~\r\n");
    SetListIndex(form->cmbURL, 1);
    EXPECT_EQ(ctx.settings.URLsCurrent, 1);
    EXPECT_EQ(Ini(QStringLiteral("URLs"), QStringLiteral("Current")), QStringLiteral("1"));
    form->cmdLaunchURL_Click();
    ASSERT_FALSE(port.calls.isEmpty());
    EXPECT_EQ(port.calls.last(),
              QStringLiteral(
                  "StartProgram /opt/player/bin/play [\"--station\" \"Radio Zwei\" \";rm\" \"-rf\" \"~\"] "));
    EXPECT_FALSE(form->PageLoading);
    qunsetenv("SONVALE_TEST_PLAYER");
}

TEST_F(StationList, AStoredIndexOutsideTheListOpensNothing) {
    Stations("");
    ctx.settings.URLsCurrent = 3;
    const qsizetype before = port.calls.size();
    form->cmdLaunchURL_Click();
    EXPECT_EQ(port.calls.size(), before);
    EXPECT_TRUE(form->cmdLaunchURL->isEnabled());
}

TEST_F(StationList, WebEntriesPlayInTheStationBrowserWhichShowsItsPage) {
    if (!form.isNull() || !StationBrowser(nullptr).Available()) GTEST_SKIP() << "no web engine in this build";
    StationServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost)) << "no HTTP server on 127.0.0.1";
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/live";
    Stations("Radio Eins=" + url + "\r\nNowhere=http://127.0.0.1:1/\r\n");
    SetListIndex(form->cmbURL, 0);
    form->cmdLaunchURL_Click();
    EXPECT_TRUE(form->PageLoading);
    EXPECT_FALSE(form->cmdLaunchURL->isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ASSERT_TRUE(WaitFor([&] { return !form->PageLoading; }, 60000)) << "the page never finished loading";
    EXPECT_TRUE(form->cmdLaunchURL->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The program's own window, with the page and its same-origin frame.
    const auto windows = form->stationBrowser->windows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0].className, QStringLiteral("Sonvale"));
    EXPECT_EQ(windows[1].className, QStringLiteral("Internet Explorer_Server"));
    // The snapshot holds the frame's document once the frame has loaded (late on a busy machine).
    std::shared_ptr<const html::Document> doc;
    ASSERT_TRUE(WaitFor(
        [&] {
            doc = form->stationBrowser->document(QStringLiteral("1.1"));
            return doc && doc->frames().size() == 1 && doc->frame(0)->document &&
                   !doc->frame(0)->document->findByIdOrName(QStringLiteral("artist")).empty();
        },
        60000))
        << "the frame's page never reached the snapshot";
    EXPECT_EQ(doc->title(), QStringLiteral("Radio Eins | Live"));
    EXPECT_EQ(doc->url(), QString::fromUtf8(url));
    const auto frame = doc->frame(0)->document;
    EXPECT_EQ(frame->innerText(frame->findByIdOrName(QStringLiteral("artist"))[0]),
              QStringLiteral("Die Ärzte"));

    // A page that cannot be reached still ends the loading.
    SetListIndex(form->cmbURL, 1);
    form->cmdLaunchURL_Click();
    EXPECT_TRUE(form->PageLoading);
    EXPECT_TRUE(WaitFor([&] { return !form->PageLoading; }, 60000));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(StationList, UpdateMediaDataRegistersTheMediaPlayerPlugInAgainFirst) {
    const QString log = home.filePath(QStringLiteral("regsvr.log"));
    ProgramFile("sonvale-regsvr", "#!/bin/sh\necho \"$*\" >> '" + log.toUtf8() + "'\n");
    QFile::setPermissions(programFolder + QStringLiteral("/sonvale-regsvr"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Open();
    ctx.media.ProvidersEnable = true;
    ctx.media.SourceName = QStringLiteral("Radio Eins");
    form->cmdGetStationID_Click();
    EXPECT_FALSE(QFile::exists(log)) << "only for the Media Player source";
    EXPECT_TRUE(form->cmdGetStationID->isEnabled());

    ctx.media.SourceName = QStringLiteral("Windows Media Player");
    form->cmdGetStationID_Click();
    ASSERT_TRUE(WaitFor(
        [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) && f.readAll().count('\n') == 2;
        },
        10000));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString library = programFolder + QStringLiteral("/libSonvale4WMP.so");
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("/u /s %1\n/s %1\n").arg(library));
    EXPECT_TRUE(form->cmdGetStationID->isEnabled());
}
