// The real recorder, on its shipped definitions, names songs from a real browser playing a web
// radio: a page of a loopback HTTP server plays tone songs in an <audio> element and tells the
// browser each song through the Media Session API; the browser shows it on a private session
// bus as a media player and plays into a private sound server whose output the recorder
// records. Every song is named, tagged and filed under its station.
// Runs in real time.
#include "recorder/ui/tests/end_to_end/run_support.h"
#include "tests/support/http_test_server.h"
#include "tests/support/private_bus.h"
#include "tests/support/private_sound_server.h"
#include "tests/support/private_x_server.h"
#include "tests/support/qstring_printer.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <csignal>
#include <unistd.h>

namespace {

using namespace e2e;

constexpr double kFirstGap = 6; // time for the recorder to find the browser before song 1
constexpr double kGap = 3;
const std::vector<double> kSongs = {6, 6, 6, 6};
const QString kStation = QStringLiteral("Radio Test");

// The radio page: it plays the programme and announces song k from the middle of the pause
// before it (the first from the start), by the time the audio element has reached.
QByteArray RadioPage() {
    QStringList lengths;
    for (double s : kSongs) lengths << QString::number(s);
    return QStringLiteral(R"(<html><head><title>%1 | Live</title></head><body>
<audio id="radio" src="/programme.wav"></audio>
<script>
const firstGap = %2, gap = %3, songs = [%4];
const radio = document.getElementById('radio');
function songAt(t) {
  let end = firstGap;
  for (let k = 0; k < songs.length; k++) {
    end += songs[k];
    if (t < end + gap / 2) return k;
    end += gap;
  }
  return songs.length - 1;
}
let shown = -1;
function announce() {
  const k = songAt(radio.currentTime);
  if (k === shown) return;
  shown = k;
  navigator.mediaSession.metadata =
      new MediaMetadata({title: 'Title ' + (k + 1), artist: 'Artist ' + (k + 1), album: '%1'});
}
radio.addEventListener('playing', announce);
radio.addEventListener('timeupdate', announce);
radio.play().catch(e => { document.title = 'not playing: ' + e; });
</script></body></html>)")
        .arg(kStation, QString::number(kFirstGap), QString::number(kGap), lengths.join(u','))
        .toUtf8();
}

// What a song's file holds of the programme. A browser that falls behind on a busy machine
// plays gaps of silence into a song (its output runs dry), which lengthen the file but take
// nothing of the song: so a song is told by its tone, not by the file's length.
struct Heard {
    double toneSeconds = 0;            // of 10 ms steps that hold the tone
    double lowest = 1e9, highest = 0; // the tones of its half seconds that hold nothing else
};

Heard HeardIn(const QString &file) {
    const QByteArray pcm = DecodedMono(file);
    const auto *s = reinterpret_cast<const std::int16_t *>(pcm.constData());
    const qsizetype n = pcm.size() / 2, step = kRate / 100, half = kRate / 2;
    const auto loud = [&](qsizetype from) {
        for (qsizetype i = from; i < from + step; ++i)
            if (std::abs(int(s[i])) > 2000) return true; // the pauses' hiss stays far below
        return false;
    };
    Heard out;
    for (qsizetype start = 0; start + half <= n; start += half) {
        int loudSteps = 0, crossings = 0;
        for (qsizetype i = start; i < start + half; i += step) loudSteps += loud(i) ? 1 : 0;
        out.toneSeconds += loudSteps / 100.0;
        if (loudSteps < half / step) continue;
        // Half waves counted where they swing well past zero: the clicks of gaps leave ripples there.
        int side = 0;
        for (qsizetype i = start; i < start + half; ++i) {
            const int now = s[i] > 1000 ? 1 : s[i] < -1000 ? -1 : side;
            crossings += side != 0 && now != side;
            side = now;
        }
        const double hz = crossings / 2.0 / 0.5;
        out.lowest = std::min(out.lowest, hz);
        out.highest = std::max(out.highest, hz);
    }
    return out;
}

struct Browser {
    const char *program;
    QString source; // the shipped definition that finds it
    // Its command line for the page, with a fresh profile in profile.
    std::function<QStringList(const QString &profile, const QString &url)> arguments;
};

const Browser kBrowsers[] = {
    {"firefox-esr", QStringLiteral("Firefox"),
     [](const QString &profile, const QString &url) {
         QFile prefs(profile + QStringLiteral("/user.js"));
         if (prefs.open(QIODevice::WriteOnly))
             prefs.write("user_pref(\"media.autoplay.default\", 0);\n"
                         "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                         "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                         "user_pref(\"browser.aboutwelcome.enabled\", false);\n");
         return QStringList{QStringLiteral("--no-remote"), QStringLiteral("--profile"), profile, url};
     }},
    {"chromium", QStringLiteral("Chromium"),
     [](const QString &profile, const QString &url) {
         QStringList args{QStringLiteral("--user-data-dir=") + profile, QStringLiteral("--no-first-run"),
                          QStringLiteral("--autoplay-policy=no-user-gesture-required")};
         if (::geteuid() == 0) args << QStringLiteral("--no-sandbox"); // it cannot sandbox root
         return args << url;
     }},
};

void PrintTo(const Browser &browser, std::ostream *out) {
    *out << browser.program;
}

class BrowserRadioRun : public ::testing::TestWithParam<Browser> {};

TEST_P(BrowserRadioRun, EverySongIsNamedTaggedAndFiledUnderItsStation) {
    const Browser &browser = GetParam();
    const QString program = QStandardPaths::findExecutable(QLatin1String(browser.program));
    if (program.isEmpty()) GTEST_SKIP() << browser.program << " is not installed";
    testsupport::PrivateBus bus;
    QString why;
    if (!bus.start(&why)) GTEST_SKIP() << why.toStdString();
    testsupport::PrivateXServer x;
    if (!x.Start()) GTEST_SKIP() << x.Error().toStdString();
    testing_support::PrivateSoundServer sound;
    if (!sound.Start()) GTEST_SKIP() << sound.Why().toStdString();

    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    const QString wav = folders.path(QStringLiteral("programme.wav"));
    // The pauses hiss far below the recorder's silence level, as a radio's do: a browser that
    // shows its media session only while the page is audible (Firefox) shows it from the start.
    std::vector<Stretch> programme = Programme(kSongs, kGap);
    programme.front().seconds = kFirstGap;
    programme.push_back({60, 0}); // then the radio goes quiet
    for (Stretch &s : programme)
        if (s.hz == 0) s = {s.seconds, 1000, 50};
    ASSERT_TRUE(WriteWav(wav, programme));
    QJsonObject routes;
    routes[QStringLiteral("/radio.html")] =
        QJsonObject{{QStringLiteral("body"), QString::fromUtf8(RadioPage())},
                    {QStringLiteral("headers"),
                     QJsonObject{{QStringLiteral("Content-Type"), QStringLiteral("text/html")}}}};
    routes[QStringLiteral("/programme.wav")] =
        QJsonObject{{QStringLiteral("file"), wav},
                    {QStringLiteral("headers"),
                     QJsonObject{{QStringLiteral("Content-Type"), QStringLiteral("audio/wav")}}}};
    testsupport::HttpTestServer server;
    if (!server.Start(routes)) GTEST_SKIP() << "no test HTTP server: " << server.Error().toStdString();

    const std::vector<IniKey> sourceKeys = {
        {"Options", "UseMusicSubfolder", QStringLiteral("1")},
        {"Options", "MusicFolderTemplate", QStringLiteral("%Station%")},
        {"Options", "MusicFileTemplate2", QStringLiteral("%Artist% - %Title%")},
        {"Mixer", "InputDevice", QStringLiteral("0")}, // the sound server's output
        {"NoStationData", "LengthOfPause", QStringLiteral("30000")},
    };
    folders.writeUserIni(sourceKeys);
    const QByteArray section = browser.source.toUtf8();
    folders.setIni(section.constData(), "LengthOfPause", QStringLiteral("500"));
    folders.setIni(section.constData(), "IgnoreShortSongs", QStringLiteral("3"));

    QProcessEnvironment env = bus.environment(folders.environment(QString()));
    env.remove(QStringLiteral("SONVALE_CAPTURE_FILE"));
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(sound.Address()));
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders,
                  {QStringLiteral("-auto"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));

    // The browser, as the user starts it on the station's page, on the same desktop.
    QProcessEnvironment browserEnv = env;
    browserEnv.remove(QStringLiteral("QT_QPA_PLATFORM"));
    browserEnv.insert(QStringLiteral("DISPLAY"), x.Display());
    const QString profile = folders.path(QStringLiteral("profile"));
    ASSERT_TRUE(QDir().mkpath(profile));
    QProcess player;
    player.setProcessEnvironment(browserEnv);
    const QString browserLog = folders.path(QStringLiteral("browser.log"));
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.setStandardOutputFile(browserLog);
    player.start(program, browser.arguments(profile, server.Url(QStringLiteral("/radio.html")).toString()));
    ASSERT_TRUE(player.waitForStarted(10000)) << browser.program << " did not start";

    // Every song handed to its encoder, then the user ends both.
    const auto handedOver = [&] { return folders.logText().count(QStringLiteral("\tMP3 \t")); };
    QElapsedTimer clock;
    clock.start();
    while (handedOver() < qsizetype(kSongs.size()) && clock.elapsed() < 180000 &&
           recorder.state() == QProcess::Running)
        recorder.waitForFinished(200);
    ::kill(pid_t(recorder.processId()), SIGTERM);
    const bool quit = WaitForQuit(recorder, 60000);
    ::kill(pid_t(player.processId()), SIGTERM);
    if (!player.waitForFinished(20000)) {
        player.kill();
        player.waitForFinished(5000);
    }
    ASSERT_TRUE(quit) << "the recorder did not end on SIGTERM";

    const QString music = folders.path(QStringLiteral("music"));
    const QString log = folders.logText();
    QStringList expected;
    for (std::size_t k = 1; k <= kSongs.size(); ++k)
        expected << QStringLiteral("%1/Artist %2 - Title %2.mp3").arg(kStation).arg(k);
    // Encoders that were still running when the recorder ended finish on their own.
    QElapsedTimer encoding;
    encoding.start();
    while (Mp3sUnder(music).size() < expected.size() && encoding.elapsed() < 60000) QThread::msleep(200);
    QFile browserOutput(browserLog);
    const QByteArray browserSaid =
        browserOutput.open(QIODevice::ReadOnly) ? browserOutput.readAll().right(3000) : "";
    ASSERT_EQ(Mp3sUnder(music), expected) << log.toStdString() << browser.program << " said:\n"
                                     << browserSaid.toStdString();
    for (std::size_t k = 1; k <= kSongs.size(); ++k) {
        const QString mp3 = music + u'/' + expected[qsizetype(k - 1)];
        SCOPED_TRACE(mp3.toStdString());
        EXPECT_EQ(Tag(mp3, "artist"), QStringLiteral("Artist %1").arg(k));
        EXPECT_EQ(Tag(mp3, "title"), QStringLiteral("Title %1").arg(k));
        EXPECT_EQ(Tag(mp3, "album"), kStation);
        // The whole song and nothing of another: its own tone throughout, as long as it played.
        const Heard heard = HeardIn(mp3);
        const double tone = 330 + 110 * double(k - 1);
        EXPECT_GE(heard.toneSeconds, kSongs[k - 1] - 0.5) << "lasting " << DurationOf(mp3) << " s";
        EXPECT_GT(heard.lowest, tone - 40); // the songs' tones lie 110 Hz apart
        EXPECT_LT(heard.highest, tone + 40);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedDefinitions, BrowserRadioRun, ::testing::ValuesIn(kBrowsers),
                         [](const ::testing::TestParamInfo<Browser> &param) {
                             QString name = QString::fromLatin1(param.param.program);
                             name.remove(u'-');
                             return name.toStdString();
                         });

} // namespace
