// The real recorder names songs from a desktop player: on a private bus, a fake MPRIS player
// plays two tracks timed to a WAV of two songs on the file capture device, the player host
// runs the registered plug-in, and the recorder records with media data from the Media
// Player source; the tracks change at moments of the programme that the recorder hears.
// Runs in real time (about 80 s a case).
#include "recorder/ui/tests/end_to_end/run_support.h"
#include "wmp-plugin/tests/host/host_world.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Capture time: silence 0-7 s, song one 7-33 s, silence 33-40 s, song two 40-74 s, silence.
// "-time 1" stops at the end of the song playing when the minute is over: song two.
constexpr double kGap = 7.0;
const std::vector<double> kSongs = {26, 34};
// A song takes the player's track when it starts and keeps it once it has played for a few
// seconds, so the second track may come any time between about 14 s and 40 s of capture.
constexpr double kSecondTrackAt = 28;

// A tag of an encoded file as ffprobe reads it.
QString Tag(const QString &file, const QString &name) {
    QProcess p;
    p.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format_tags="_s + name, u"-of"_s,
                           u"default=nw=1:nk=1"_s, file});
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString Track(const QString &id, const QString &title, const QString &artist, const QString &genre) {
    return uR"(play {"mpris:trackid": {"o": "%1"}, "xesam:title": "%2", "xesam:artist": ["%3"], "xesam:album": "Live", "xesam:genre": ["%4"]})"_s
        .arg(id, title, artist, genre);
}

// The player host on a private bus with a player (name) showing the first track, and the
// recorder recording a programme of songs with the media data of the Media Player source.
class MediaPlayerRun : public ::testing::Test {
protected:
    void StartRun(const QString &name, const std::vector<double> &songs,
                  const std::vector<e2e::IniKey> &extra = {},
                  const QStringList &args = {u"-auto"_s, u"-time"_s, u"1"_s, u"-quit"_s, u"-dontask"_s}) {
        QString whyNot;
        if (!world.setUp(&whyNot)) GTEST_SKIP() << whyNot.toStdString();
        ASSERT_TRUE(world.startHost()) << world.hostLog().toStdString();
        player = world.player(name);
        ASSERT_TRUE(player->running());
        ASSERT_TRUE(player->send(Track(u"/t/1"_s, u"First Song"_s, u"Ann"_s, u"Jazz"_s)));
        ASSERT_TRUE(world.waitForValue(u"Title"_s, u"First Song"_s)) << world.hostLog().toStdString();

        ASSERT_TRUE(folders.valid());
        // Half a second of silence ends a song; songs of 3 s and more are kept.
        std::vector<e2e::IniKey> keys = {{"Options", "UseMusicSubfolder", u"0"_s},
                                         {"Windows Media Player", "LengthOfPause", u"500"_s},
                                         {"Windows Media Player", "IgnoreShortSongs", u"3"_s},
                                         {"NoStationData", "LengthOfPause", u"500"_s},
                                         {"NoStationData", "IgnoreShortSongs", u"3"_s}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        folders.writeUserIni(keys);
        wav = folders.path(u"songs.wav"_s);
        ASSERT_TRUE(e2e::WriteSongsWav(wav, songs, kGap));
        QProcessEnvironment env = folders.environment(wav);
        // The private bus and the registry the plug-in writes to.
        for (const QString &variable : {u"DBUS_SESSION_BUS_ADDRESS"_s, u"SONVALE_REGISTRY_DIR"_s})
            env.insert(variable, world.environment().value(variable));
        // By default "-time 1" (counted from the start) stops at the end of the song playing
        // when the minute is over.
        e2e::StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders, args);
        ASSERT_TRUE(recorder.waitForStarted(10000));
    }
    bool Started() const { return !IsSkipped() && !HasFatalFailure(); }

    wmptest::HostWorld world;
    std::unique_ptr<wmptest::FakePlayer> player;
    e2e::RunFolders folders;
    QString wav;
    QProcess recorder;
};

TEST_F(MediaPlayerRun, SongsAreNamedAndTaggedFromTheDesktopPlayer) {
    StartRun(u"vlc"_s, kSongs);
    if (!Started()) return;
    ASSERT_TRUE(e2e::WaitForProgramme(recorder, wav, kSecondTrackAt)) << folders.logText().toStdString();
    ASSERT_TRUE(player->send(Track(u"/t/2"_s, u"Second Song"_s, u"Bob"_s, u"Pop"_s)));
    ASSERT_TRUE(e2e::WaitForQuit(recorder, 150000)) << "the recorder did not quit by itself";
    EXPECT_EQ(recorder.exitCode(), 0);

    const QString log = folders.logText();
    EXPECT_EQ(log.count(u"\tMP3 "_s), 2) << log.toStdString();
    const QDir music(folders.path(u"music"_s));
    const QStringList mp3s = music.entryList({u"*.mp3"_s}, QDir::Files, QDir::Name);
    ASSERT_EQ(mp3s, (QStringList{u"Ann - First Song.mp3"_s, u"Bob - Second Song.mp3"_s}))
        << log.toStdString();
    const struct {
        QString file, artist, title, genre;
        double seconds;
    } want[] = {{mp3s[0], u"Ann"_s, u"First Song"_s, u"Jazz"_s, kSongs[0]},
                {mp3s[1], u"Bob"_s, u"Second Song"_s, u"Pop"_s, kSongs[1]}};
    for (const auto &w : want) {
        SCOPED_TRACE(w.file.toStdString());
        const QString file = music.filePath(w.file);
        EXPECT_EQ(Tag(file, u"artist"_s), w.artist);
        EXPECT_EQ(Tag(file, u"title"_s), w.title);
        EXPECT_EQ(Tag(file, u"album"_s), u"Live"_s);
        EXPECT_EQ(Tag(file, u"genre"_s), w.genre); // the station tag
        EXPECT_NEAR(e2e::DurationOf(file), w.seconds, 0.5);
    }
}

// A player that shows a new track's file name as its title when the track starts and its
// tags a second later (as a real player's bus plug-in does): every song gets its own tags,
// the file name never names a song, and no song is named after the one before.
TEST_F(MediaPlayerRun, FileNameFirstAndTagsASecondLaterNameEachSongByItsTags) {
    // Capture time: silence 0-7 s, song one 7-22 s, song two 29-44 s, song three 51-81 s.
    const std::vector<double> songs = {15, 15, 30};
    StartRun(u"mpv"_s, songs);
    if (!Started()) return;
    const struct {
        const char *file, *artist, *title, *genre;
    } next[] = {{"02 - second.flac", "Bob", "Second Song", "Pop"}, {"03 - third.flac", "Cid", "Third Song", "Rock"}};
    double songStart = kGap;
    for (std::size_t k = 1; k < songs.size(); ++k) {
        songStart += songs[k - 1] + kGap;
        const QString id = u"/t/%1"_s.arg(k + 1);
        ASSERT_TRUE(e2e::WaitForProgramme(recorder, wav, songStart)) << folders.logText().toStdString();
        ASSERT_TRUE(player->send(uR"(play {"mpris:trackid": {"o": "%1"}, "xesam:title": "%2"})"_s.arg(
            id, QLatin1String(next[k - 1].file))));
        ASSERT_TRUE(e2e::WaitForProgramme(recorder, wav, songStart + 1)) << folders.logText().toStdString();
        ASSERT_TRUE(player->send(Track(id, QLatin1String(next[k - 1].title), QLatin1String(next[k - 1].artist),
                                       QLatin1String(next[k - 1].genre))));
    }
    ASSERT_TRUE(e2e::WaitForQuit(recorder, 150000)) << "the recorder did not quit by itself";
    EXPECT_EQ(recorder.exitCode(), 0);

    const QString log = folders.logText();
    const QDir music(folders.path(u"music"_s));
    const QStringList mp3s = music.entryList({u"*.mp3"_s}, QDir::Files, QDir::Name);
    ASSERT_EQ(mp3s, (QStringList{u"Ann - First Song.mp3"_s, u"Bob - Second Song.mp3"_s, u"Cid - Third Song.mp3"_s}))
        << log.toStdString();
    const struct {
        QString artist, title, genre;
    } want[] = {{u"Ann"_s, u"First Song"_s, u"Jazz"_s}, {u"Bob"_s, u"Second Song"_s, u"Pop"_s},
                {u"Cid"_s, u"Third Song"_s, u"Rock"_s}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(mp3s[i].toStdString());
        const QString file = music.filePath(mp3s[i]);
        EXPECT_EQ(Tag(file, u"artist"_s), want[i].artist);
        EXPECT_EQ(Tag(file, u"title"_s), want[i].title);
        EXPECT_EQ(Tag(file, u"genre"_s), want[i].genre);
        EXPECT_NEAR(e2e::DurationOf(file), songs[std::size_t(i)], 0.5);
    }
}

// Songs end at track changes. The track plays on in silence after its song (the capture
// file has ended) until the silence is reported (after 5 s here, a minute by default) and
// recording waits for the next song; a signal then still keeps the song in progress, named
// and tagged, as a signal does at any other time.
TEST_F(MediaPlayerRun, SignalAfterALongSilenceKeepsTheSongInProgress) {
    StartRun(u"vlc"_s, {12},
             {{"Options", "InfoAfterSilence", u"5"_s},
              {"Options", "EncodeOffline", u"1"_s},
              {"Windows Media Player", "EndOfSongDetection", u"1"_s}},
             {u"-auto"_s, u"-dontask"_s});
    if (!Started()) return;
    // Recording waits for the next track: it comes in the silence before the song.
    ASSERT_TRUE(e2e::WaitForProgramme(recorder, wav, kGap / 2)) << folders.logText().toStdString();
    ASSERT_TRUE(player->send(Track(u"/t/2"_s, u"Second Song"_s, u"Bob"_s, u"Pop"_s)));
    const QString silence = u"\tINFO\tSilence for 5 seconds"_s;
    // In the song: any silence reported so far was the one before it.
    ASSERT_TRUE(e2e::WaitForProgramme(recorder, wav, kGap + 6)) << folders.logText().toStdString();
    const qsizetype before = folders.logText().count(silence);
    QElapsedTimer waited;
    waited.start();
    while (folders.logText().count(silence) == before && waited.elapsed() < 60000 &&
           recorder.state() == QProcess::Running)
        QTest::qWait(50);
    ASSERT_GT(folders.logText().count(silence), before) << folders.logText().toStdString();
    ::kill(pid_t(recorder.processId()), SIGTERM);
    ASSERT_TRUE(e2e::WaitForQuit(recorder, 60000)) << "the recorder did not end on the signal";

    const QString log = folders.logText();
    EXPECT_TRUE(log.contains(u"\tTEMP\tBob - Second Song"_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"deleted"_s)) << log.toStdString();
    const QString song = folders.path(u"temp/sonvale/Bob - Second Song.wav"_s);
    ASSERT_TRUE(QFileInfo::exists(song)) << log.toStdString();
    EXPECT_EQ(Tag(song, u"title"_s), u"Second Song"_s);
    EXPECT_NEAR(e2e::SoundOf(song).toneSeconds, 12, 0.3) << log.toStdString();
}

} // namespace
