// The real recorder names and tags songs from radio pages: a fixture desktop whose page
// changes between songs, a silence that makes the station page reload, and on a private
// session bus a peer of our desktop interface, a browser's media player and the web player
// pellisto showing a station page.
// Runs in real time: the file device plays at the pace of the audio.
#include "platform/desktop/desktop_bus_reader.h"
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"
#include "tests/support/http_test_server.h"
#include "tests/support/private_bus.h"
#include "tests/support/qstring_printer.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <functional>

namespace {

using namespace e2e;

constexpr double kGap = 3.0;
// "-time 1" ends with the song that plays when the minute is over: the last one holds it.
const std::vector<double> kSongs = {8, 8, 8, 30};

// When the gap before song k (0-based) begins, in seconds of the WAV.
double GapStart(std::size_t k) {
    double t = 0;
    for (std::size_t i = 0; i < k; ++i) t += kGap + kSongs[i];
    return t;
}

const QByteArray kStationDefinition = R"([- Radio Eins]
Name=Radio Eins
Window&Doc=SonvaleTestBrowser;* - Radio Eins;Radio Eins*;http://radio.test/*
Station=-1;;^(.*?) *\|
Artist=info;artist
Title=info;title
Album=-4;album
Cover=-4;cover
Restart=;location.reload()
)";

QByteArray StationPage(int k) {
    return QStringLiteral("<html><head><title>Radio Eins | Live</title></head><body>"
                          "<h2 id=\"album\">Album %1</h2><img id=\"cover\" src=\"/covers/%1.jpg\">"
                          "<iframe name=\"info\" src=\"info.html\"></iframe></body></html>")
        .arg(k)
        .toUtf8();
}

QByteArray InfoPage(int k) {
    return QStringLiteral("<body><span id=\"artist\">Artist %1</span><span id=\"title\" title=\"Title %1\">"
                          "TITLE %1 (radio edit)</span></body>")
        .arg(k)
        .toUtf8();
}

class WebPageRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.valid());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("desktop"))));
    }
    QString path(const QString &sub) const { return folders.path(sub); }

    // Named songs: a folder per station, files by artist and title. The page's source has
    // its own pause settings; without them no song would ever end.
    void writeNamingIni(const QString &source, std::vector<IniKey> extra = {}) {
        std::vector<IniKey> keys = {
            {"Options", "UseMusicSubfolder", QStringLiteral("1")},
            {"Options", "MusicFolderTemplate", QStringLiteral("%Station%")},
            {"Options", "MusicFileTemplate2", QStringLiteral("%Artist% - %Title%")},
            {"NoStationData", "LengthOfPause", QStringLiteral("30000")},
        };
        sourceKeys_ = {source.toUtf8()};
        keys.push_back({sourceKeys_[0].constData(), "LengthOfPause", QStringLiteral("500")});
        keys.push_back({sourceKeys_[0].constData(), "IgnoreShortSongs", QStringLiteral("3")});
        keys.insert(keys.end(), extra.begin(), extra.end());
        folders.writeUserIni(keys);
    }

    // Runs the recorder for a timed minute; at(k) runs in the gap before song k, at that
    // moment of the programme the recorder hears.
    void runTimedMinute(const QString &program, const QProcessEnvironment &env,
                        const std::function<void(std::size_t)> &at, double offsetInGap = 1.5) {
        QProcess recorder;
        StartRecorder(recorder, program, env, folders,
                      {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("1"),
                       QStringLiteral("-quit"), QStringLiteral("-dontask")});
        ASSERT_TRUE(recorder.waitForStarted(10000));
        const QString wav = env.value(QStringLiteral("SONVALE_CAPTURE_FILE"));
        waitForProgramme_ = [&](double seconds) { return WaitForProgramme(recorder, wav, seconds); };
        for (std::size_t k = 1; k < kSongs.size(); ++k) {
            if (!waitForProgramme_(GapStart(k) + offsetInGap)) break;
            at(k);
        }
        waitForProgramme_ = nullptr;
        ASSERT_TRUE(WaitForQuit(recorder, 150000)) << "the recorder did not quit by itself";
        EXPECT_EQ(recorder.exitCode(), 0);
    }
    // Inside runTimedMinute's at(): waits until the recorder has heard that much of the programme.
    bool waitForProgramme(double seconds) const { return waitForProgramme_ && waitForProgramme_(seconds); }

    RunFolders folders;
    std::vector<QByteArray> sourceKeys_;
    std::function<bool(double)> waitForProgramme_;
};

TEST_F(WebPageRun, SongsAreNamedAndTaggedFromAPageThatChangesBetweenSongs) {
    ProgramFolder program;
    ASSERT_TRUE(program.make(kStationDefinition));
    ASSERT_TRUE(WriteSongsWav(path(QStringLiteral("songs.wav")), kSongs, kGap));
    writeNamingIni(QStringLiteral("Radio Eins"));
    const QString desktop = path(QStringLiteral("desktop"));
    WriteAtomically(desktop + QStringLiteral("/windows.ini"),
                    "[Window 1]\nClass=SonvaleTestBrowser\nText=Decoy - Radio Zwei\n"
                    "[Window 2]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
                    "[Window 2.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                    "URL=http://radio.test/live\n");
    // Songs 2 and 3 show texts in other letters: UTF-8 that a page shows read as single bytes
    // (repaired), and Latin-1 capitals before a no-break space or a symbol (kept as they are).
    struct Shown {
        QString artist, title;
    };
    const std::vector<Shown> shown = {
        {QStringLiteral("Artist 1"), QStringLiteral("Title 1")},
        {QStringLiteral("M\u00C3\u00B6tley"), QStringLiteral("\u00C5\u00BEivot")},
        {QStringLiteral("P\u00C5&nbsp;SCEN"), QStringLiteral("\u00C4\u00ABLive\u00BB")},
        {QStringLiteral("Artist 4"), QStringLiteral("Title 4")},
    };
    const std::vector<Shown> named = {
        shown[0],
        {QStringLiteral("M\u00F6tley"), QStringLiteral("\u017Eivot")},
        {QStringLiteral("P\u00C5\u00A0SCEN"), QStringLiteral("\u00C4\u00ABLive\u00BB")},
        shown[3],
    };
    auto infoPage = [&](std::size_t k) {
        return QStringLiteral("<body><span id=\"artist\">%1</span><span id=\"title\" title=\"%2\">"
                              "SHOWN %2</span></body>")
            .arg(shown[k].artist, shown[k].title)
            .toUtf8();
    };
    WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(1));
    WriteAtomically(desktop + QStringLiteral("/info.html"), infoPage(0));

    QProcessEnvironment env = folders.environment(path(QStringLiteral("songs.wav")));
    env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);
    runTimedMinute(program.program(), env, [&](std::size_t k) {
        WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(int(k) + 1));
        WriteAtomically(desktop + QStringLiteral("/info.html"), infoPage(k));
    });

    const QString music = path(QStringLiteral("music"));
    QStringList expected;
    for (const Shown &n : named) expected << QStringLiteral("Radio Eins/%1 - %2.mp3").arg(n.artist, n.title);
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    ASSERT_EQ(Mp3sUnder(music), sortedExpected) << folders.logText().toStdString();
    for (int k = 1; k <= int(kSongs.size()); ++k) {
        const QString mp3 = music + u'/' + expected[k - 1];
        SCOPED_TRACE(expected[k - 1].toStdString());
        EXPECT_EQ(Tag(mp3, "artist"), named[std::size_t(k - 1)].artist);
        EXPECT_EQ(Tag(mp3, "title"), named[std::size_t(k - 1)].title);
        EXPECT_EQ(Tag(mp3, "album"), QStringLiteral("Album %1").arg(k));
        EXPECT_NEAR(DurationOf(mp3), kSongs[std::size_t(k - 1)], 0.5);
    }
}

TEST_F(WebPageRun, ARunawayPageScriptStopsAtItsLimitAndTheSongsStayWhole) {
    // The description builds a text too large to keep; the album works long in one expression.
    // Each poll's rules together hold the window thread only briefly, on any machine: the song
    // changes are seen in time and no name shifts by a song.
    QByteArray work = "0";
    for (int i = 0; i < 8; ++i) work += " + Len(Join(Split(Space(1000000)), \"xy\"))";
    ProgramFolder program;
    ASSERT_TRUE(program.make("[- Radio Eins]\nName=Radio Eins\n"
                             "Window&Doc=SonvaleTestBrowser;* - Radio Eins;Radio Eins*;http://radio.test/*\n"
                             "Station=-1;;^(.*?) *\\|\nStationDesc=-2;Len(Join(Split(Space(5000000), \" \"), "
                             "String(200, \"y\")))\n"
                             "Artist=info;artist\nTitle=info;title\nAlbum=-2;" +
                             work + "\n"));
    ASSERT_TRUE(WriteSongsWav(path(QStringLiteral("songs.wav")), kSongs, kGap));
    writeNamingIni(QStringLiteral("Radio Eins"));
    const QString desktop = path(QStringLiteral("desktop"));
    WriteAtomically(desktop + QStringLiteral("/windows.ini"),
                    "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
                    "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                    "URL=http://radio.test/live\n");
    WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(1));
    WriteAtomically(desktop + QStringLiteral("/info.html"), InfoPage(1));

    QProcessEnvironment env = folders.environment(path(QStringLiteral("songs.wav")));
    env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);
    runTimedMinute(program.program(), env, [&](std::size_t k) {
        WriteAtomically(desktop + QStringLiteral("/info.html"), InfoPage(int(k) + 1));
    });

    const QString music = path(QStringLiteral("music"));
    QStringList expected;
    for (int k = 1; k <= int(kSongs.size()); ++k)
        expected << QStringLiteral("Radio Eins/Artist %1 - Title %1.mp3").arg(k);
    ASSERT_EQ(Mp3sUnder(music), expected) << folders.logText().toStdString();
    for (int k = 1; k <= int(kSongs.size()); ++k) {
        const QString mp3 = music + u'/' + expected[k - 1];
        SCOPED_TRACE(expected[k - 1].toStdString());
        EXPECT_EQ(Tag(mp3, "album"), QString()) << "the album's script never ends in a value";
        EXPECT_NEAR(DurationOf(mp3), kSongs[std::size_t(k - 1)], 0.5);
    }
}

TEST_F(WebPageRun, ASilenceMakesTheStationPageReload) {
    ProgramFolder program;
    ASSERT_TRUE(program.make(kStationDefinition));
    ASSERT_TRUE(WriteSongsWav(path(QStringLiteral("songs.wav")), {4}, 1)); // then silence for good
    writeNamingIni(QStringLiteral("Radio Eins"), {{"Options", "RestartRadioIfSilent", QStringLiteral("1")},
                                                  {"Options", "InfoAfterSilence", QStringLiteral("3")}});
    const QString desktop = path(QStringLiteral("desktop"));
    WriteAtomically(
        desktop + QStringLiteral("/windows.ini"),
        "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
        "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\nURL=http://radio.test/\n");
    WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(1));
    WriteAtomically(desktop + QStringLiteral("/info.html"), InfoPage(1));

    QProcessEnvironment env = folders.environment(path(QStringLiteral("songs.wav")));
    env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);
    QProcess recorder;
    StartRecorder(recorder, program.program(), env, folders,
                  {QStringLiteral("-auto"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    QFile log(desktop + QStringLiteral("/actions.log"));
    QElapsedTimer clock;
    clock.start();
    while (!log.exists() && clock.elapsed() < 60000 && recorder.state() == QProcess::Running)
        recorder.waitForFinished(200);
    recorder.waitForFinished(500);
    testsupport::StopHelper(recorder);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "no reload within a minute of silence";
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QByteArray("reload\t1.1\t"));
}

TEST_F(WebPageRun, APeerOnTheBusAndABrowsersMediaPlayerAreFoundAndRead) {
    testsupport::PrivateBus bus;
    QString why;
    if (!bus.start(&why)) GTEST_SKIP() << qPrintable(why);
    QFile shipped(QStringLiteral(SONVALE_BIN_DIR "/MSIE.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray peerDefinition = R"([- Peer Radio]
Name=Peer Radio
Window&Doc=SonvaleTestPlayer;Peer Radio;*;http://peer.test/*
Station=-4;station
Artist=-4;artist
Title=-4;title
)";
    ProgramFolder program;
    ASSERT_TRUE(program.make(peerDefinition + "\n" + shipped.readAll()));
    ASSERT_TRUE(WriteSongsWav(path(QStringLiteral("songs.wav")), kSongs, kGap));
    writeNamingIni(QStringLiteral("Peer Radio"), {{"Firefox", "LengthOfPause", QStringLiteral("500")},
                                                  {"Firefox", "IgnoreShortSongs", QStringLiteral("3")}});

    const QString page = path(QStringLiteral("desktop/peer.html"));
    auto peerPage = [](int k) {
        return QStringLiteral("<body><p id=station>Peer FM</p><p id=artist>Peer Artist %1</p>"
                              "<p id=title>Peer Title %1</p></body>")
            .arg(k)
            .toUtf8();
    };
    WriteAtomically(page, peerPage(1));
    QProcess peer;
    ASSERT_FALSE(testsupport::StartReadyHelper(peer, QStringLiteral(SONVALE_TEST_PUBLISHER),
                                               {QStringLiteral("--name"), QStringLiteral("peer"),
                                                QStringLiteral("--text"), QStringLiteral("Peer Radio"),
                                                QStringLiteral("--page"), page, QStringLiteral("--url"),
                                                QStringLiteral("http://peer.test/")},
                                               bus.environment())
                     .isEmpty());
    const QString state = path(QStringLiteral("desktop/player.state"));
    WriteAtomically(state,
                    "title=Browser Title 3\nartist=Browser Artist 3\nalbum=Browser FM\nstatus=Playing\n");
    QProcess player;
    ASSERT_FALSE(testsupport::StartReadyHelper(
                     player, QStringLiteral(SONVALE_FAKE_MPRIS_PLAYER),
                     {QStringLiteral("--name"), QStringLiteral("firefox.instance_1_7"),
                      QStringLiteral("--identity"), QStringLiteral("Mozilla Firefox"),
                      QStringLiteral("--entry"), QStringLiteral("firefox"), QStringLiteral("--state"), state},
                     bus.environment())
                     .isEmpty());

    // Songs 1 and 2 from the peer; it goes away while song 3 plays, and the browser's tab is
    // taken up for songs 3 and 4.
    runTimedMinute(program.program(), bus.environment(folders.environment(path(QStringLiteral("songs.wav")))),
                   [&](std::size_t k) {
                       if (k == 1) WriteAtomically(page, peerPage(2));
                       if (k == 2) {
                           QThread::msleep(4000);
                           testsupport::StopHelper(peer);
                       }
                       if (k == 3)
                           WriteAtomically(
                               state, "title=Browser Title 4\nartist=Browser Artist 4\nalbum=Browser FM\n"
                                      "status=Playing\n");
                   });
    testsupport::StopHelper(peer);
    testsupport::StopHelper(player);

    EXPECT_EQ(Mp3sUnder(path(QStringLiteral("music"))),
              (QStringList{QStringLiteral("Browser FM/Browser Artist 3 - Browser Title 3.mp3"),
                           QStringLiteral("Browser FM/Browser Artist 4 - Browser Title 4.mp3"),
                           QStringLiteral("Peer FM/Peer Artist 1 - Peer Title 1.mp3"),
                           QStringLiteral("Peer FM/Peer Artist 2 - Peer Title 2.mp3")}))
        << folders.logText().toStdString();
}

// Beside the station's peer, a peer showing a page of 200,000 nested elements (3.8 MB, under
// the size a peer may hand over) in a window the station's definition looks into, and twelve
// media players on the bus that never answer (one program owning their names, stopped): each
// reading of the desktop still ends in time, every song is named from the station, the timed
// run ends when its last song does and no sound is lost.
TEST_F(WebPageRun, FrozenPlayersAndADeepPageBesideTheStationLeaveEverySongNamed) {
    testsupport::PrivateBus bus;
    QString why;
    if (!bus.start(&why)) GTEST_SKIP() << qPrintable(why);
    ProgramFolder program;
    ASSERT_TRUE(program.make(R"([- Peer Radio]
Name=Peer Radio
Window&Doc=SonvaleTestPlayer;Peer Radio;*;http://peer.test/*
Station=-4;station
Artist=-4;artist
Title=-4;title
)"));
    ASSERT_TRUE(WriteSongsWav(path(QStringLiteral("songs.wav")), kSongs, kGap));
    writeNamingIni(QStringLiteral("Peer Radio"));

    const QString page = path(QStringLiteral("desktop/peer.html"));
    auto peerPage = [](int k) {
        return QStringLiteral("<body><p id=station>Peer FM</p><p id=artist>Peer Artist %1</p>"
                              "<p id=title>Peer Title %1</p></body>")
            .arg(k)
            .toUtf8();
    };
    WriteAtomically(page, peerPage(1));
    const QString deep = path(QStringLiteral("desktop/deep.html"));
    constexpr int kDepth = 200000;
    QByteArray deepPage = "<body><p id=artist>Deep Artist</p><p id=title>Deep Title</p>";
    for (int i = 0; i < kDepth; ++i) deepPage += "<div class=x>";
    for (int i = 0; i < kDepth; ++i) deepPage += "</div>";
    ASSERT_GT(deepPage.size(), 3800000);
    WriteAtomically(deep, deepPage + "</body>");

    // The deep page's peer comes first on the bus, so it is read before the station at every poll.
    QProcess deepPeer, peer, frozen;
    ASSERT_FALSE(testsupport::StartReadyHelper(deepPeer, QStringLiteral(SONVALE_TEST_PUBLISHER),
                                               {QStringLiteral("--name"), QStringLiteral("deep"),
                                                QStringLiteral("--text"), QStringLiteral("Peer Radio"),
                                                QStringLiteral("--page"), deep, QStringLiteral("--url"),
                                                QStringLiteral("http://deep.test/")},
                                               bus.environment())
                     .isEmpty());
    ASSERT_FALSE(testsupport::StartReadyHelper(peer, QStringLiteral(SONVALE_TEST_PUBLISHER),
                                               {QStringLiteral("--name"), QStringLiteral("peer"),
                                                QStringLiteral("--text"), QStringLiteral("Peer Radio"),
                                                QStringLiteral("--page"), page, QStringLiteral("--url"),
                                                QStringLiteral("http://peer.test/")},
                                               bus.environment())
                     .isEmpty());
    ASSERT_TRUE(testsupport::StartFrozenPlayers(frozen, QStringLiteral(SONVALE_FAKE_MPRIS_PLAYER), 12,
                                                 bus.environment()));

    QElapsedTimer run;
    run.start();
    runTimedMinute(program.program(), bus.environment(folders.environment(path(QStringLiteral("songs.wav")))),
                   [&](std::size_t k) { WriteAtomically(page, peerPage(int(k) + 1)); });
    const double seconds = run.elapsed() / 1000.0;
    ::kill(pid_t(frozen.processId()), SIGCONT);
    testsupport::StopHelper(frozen);
    testsupport::StopHelper(peer);
    testsupport::StopHelper(deepPeer);

    const QString log = folders.logText();
    QStringList expected;
    for (int k = 1; k <= int(kSongs.size()); ++k)
        expected << QStringLiteral("Peer FM/Peer Artist %1 - Peer Title %1.mp3").arg(k);
    const QString music = path(QStringLiteral("music"));
    EXPECT_EQ(Mp3sUnder(music), expected) << log.toStdString();
    for (int k = 1; k <= int(kSongs.size()); ++k)
        EXPECT_NEAR(DurationOf(music + u'/' + expected[k - 1]), kSongs[std::size_t(k - 1)], 0.5) << k;
    // The last song ends with the programme's last gap; its encoder takes a few seconds.
    EXPECT_LT(seconds, GapStart(kSongs.size()) + 25) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("recording buffers were in use"))) << log.toStdString();
}

// The web player is also stopped for a while in the middle of song 2, as a loaded machine
// may leave it: too busy to answer, it still shows that song's page.
TEST_F(WebPageRun, SongsAreNamedFromAStationPageShownInTheWebPlayerAlsoWhileItIsTooBusyToAnswer) {
    testsupport::PrivateBus bus;
    QString why;
    if (!bus.start(&why)) GTEST_SKIP() << qPrintable(why);
    const QByteArray definition = R"([- Pellisto Radio]
Name=Pellisto Radio
Window&Doc=frmMain;Pellisto;Pellisto Radio*;file://*
Station=-4;station
Artist=-4;artist
Title=-4;title
)";
    ProgramFolder program;
    ASSERT_TRUE(program.make(definition));
    ASSERT_TRUE(WriteSongsWav(path(QStringLiteral("songs.wav")), kSongs, kGap));
    writeNamingIni(QStringLiteral("Pellisto Radio"));
    // The station page: its "next" button moves it on to the following song.
    const QString site = path(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(site));
    WriteAtomically(site + QStringLiteral("/index.htm"),
                    "<html><head><title>Pellisto Radio | Live</title></head><body>"
                    "<p id=station>Pellisto FM</p><p id=artist>Pellisto Artist 1</p>"
                    "<p id=title>Pellisto Title 1</p><button id=next onclick=\"n++;"
                    " document.getElementById('artist').textContent = 'Pellisto Artist ' + n;"
                    " document.getElementById('title').textContent = 'Pellisto Title ' + n;\">next</button>"
                    "<script>var n = 1;</script></body></html>");
    const QProcessEnvironment env = bus.environment(folders.environment(path(QStringLiteral("songs.wav"))));
    QProcess player;
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.setStandardOutputFile(QProcess::nullDevice());
    player.start(QStringLiteral(SONVALE_PELLISTO), {site});
    ASSERT_TRUE(player.waitForStarted(10000));
    desktop::DesktopBusReader reader(bus.connect(QStringLiteral("test")));
    const QString peer = QStringLiteral("org.sonvale.Desktop1.pellisto_%1").arg(player.processId());
    QElapsedTimer shown;
    shown.start();
    std::optional<desktop::PublishedDocument> doc;
    while (shown.elapsed() < 30000 && !(doc && doc->title == QStringLiteral("Pellisto Radio | Live"))) {
        player.waitForFinished(100);
        doc = reader.document(peer, QStringLiteral("1.1"));
    }
    ASSERT_TRUE(doc && doc->title == QStringLiteral("Pellisto Radio | Live"))
        << "pellisto shows no station page";

    runTimedMinute(program.program(), env, [&](std::size_t k) {
        reader.click(peer, QStringLiteral("1.1"), QString(), QStringLiteral("next"));
        if (k != 1) return;
        const double songStart = GapStart(1) + kGap;
        if (waitForProgramme(songStart + 2)) {
            ::kill(pid_t(player.processId()), SIGSTOP);
            waitForProgramme(songStart + 5);
            ::kill(pid_t(player.processId()), SIGCONT);
        }
    });
    player.terminate();
    player.waitForFinished(10000);

    QStringList expected;
    for (int k = 1; k <= int(kSongs.size()); ++k)
        expected << QStringLiteral("Pellisto FM/Pellisto Artist %1 - Pellisto Title %1.mp3").arg(k);
    EXPECT_EQ(Mp3sUnder(path(QStringLiteral("music"))), expected) << folders.logText().toStdString();
}

} // namespace

namespace {

using namespace e2e;

// A test picture made by ffmpeg: a few kilobytes of JPEG.
QByteArray TestJpeg(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=200x200"),
             QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-y"), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(WebPageRun, OnlyASongWhosePageShowsAPictureKeepsItsCover) {
    testsupport::HttpTestServer server;
    const QByteArray jpeg = TestJpeg(server.Folder() + QStringLiteral("/picture.jpg"));
    ASSERT_GT(jpeg.size(), 1024);
    const auto file = [&](const char *name, const QByteArray &bytes) {
        WriteAtomically(server.Folder() + u'/' + QLatin1String(name), bytes);
        return QJsonObject{{QStringLiteral("file"), server.Folder() + u'/' + QLatin1String(name)}};
    };
    QJsonObject missing = file("missing.jpg", jpeg);
    missing.insert(QStringLiteral("status"), 404);
    // Song 1 a picture; song 2 an error page named .jpg; song 3 over the size cap; song 4 a
    // 404 whose body is a picture.
    if (!server.Start(QJsonObject{
            {QStringLiteral("/1.jpg"), file("1.jpg", jpeg)},
            {QStringLiteral("/2.jpg"), file("2.jpg", "<html>" + QByteArray(4000, ' ') + "</html>")},
            {QStringLiteral("/3.jpg"), file("3.jpg", jpeg + QByteArray(1000001, 'x'))},
            {QStringLiteral("/4.jpg"), missing}}))
        GTEST_SKIP() << "no test HTTP server: " << server.Error().toStdString();

    ProgramFolder program;
    ASSERT_TRUE(program.make(kStationDefinition));
    ASSERT_TRUE(WriteSongsWav(path(QStringLiteral("songs.wav")), kSongs, kGap));
    writeNamingIni(QStringLiteral("Radio Eins"), {{"Options", "StoreCoverImage", QStringLiteral("1")},
                                                  {"Options", "DelTemp", QStringLiteral("0")},
                                                  {"Options", "DelTempFolder", QStringLiteral("0")}});
    const QString desktop = path(QStringLiteral("desktop"));
    const auto page = [&](int k) {
        return StationPage(k).replace("/covers/" + QByteArray::number(k) + ".jpg",
                                      server.Url(QStringLiteral("/%1.jpg").arg(k)).toEncoded());
    };
    WriteAtomically(desktop + QStringLiteral("/windows.ini"),
                    "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
                    "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                    "URL=http://radio.test/live\n");
    WriteAtomically(desktop + QStringLiteral("/station.html"), page(1));
    WriteAtomically(desktop + QStringLiteral("/info.html"), InfoPage(1));

    QProcessEnvironment env = folders.environment(path(QStringLiteral("songs.wav")));
    env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);
    runTimedMinute(program.program(), env, [&](std::size_t k) {
        WriteAtomically(desktop + QStringLiteral("/station.html"), page(int(k) + 1));
        WriteAtomically(desktop + QStringLiteral("/info.html"), InfoPage(int(k) + 1));
    });

    const QString music = path(QStringLiteral("music"));
    ASSERT_EQ(Mp3sUnder(music).size(), qsizetype(kSongs.size())) << folders.logText().toStdString();
    EXPECT_TRUE(Mp3sUnder(music).contains(QStringLiteral("Radio Eins/Artist 1 - Title 1.mp3")));
    // The cover waits beside the song's temporary WAV under the song's name.
    const QDir recordings(path(QStringLiteral("temp/sonvale")));
    EXPECT_EQ(recordings.entryList({QStringLiteral("*.jpg")}, QDir::Files),
              QStringList{QStringLiteral("Artist 1 - Title 1.jpg")})
        << recordings.entryList().join(u' ').toStdString();
    QFile cover(recordings.filePath(QStringLiteral("Artist 1 - Title 1.jpg")));
    ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
    EXPECT_EQ(cover.readAll(), jpeg);
}

} // namespace
