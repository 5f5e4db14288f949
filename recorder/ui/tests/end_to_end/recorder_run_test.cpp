// The real recorder, started as a user would start it, records a WAV file of songs played
// through the file capture device until a timed recording ends it, and quits by itself.
// Runs in real time: the file device plays at the pace of the audio.
#include "platform/ini/ini.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kGap = 3.0; // digital silence before, between and after the songs
// "-time 1" stops at the end of the song that plays when the minute is over: the last
// song is long enough to hold that moment, wherever recording began.
const std::vector<double> kSongs = {8, 6, 10, 7, 9, 20};

void Append(QByteArray &pcm, double seconds, double hz) {
    const int frames = int(seconds * kRate);
    for (int i = 0; i < frames; ++i) {
        const auto v = std::int16_t(hz == 0 ? 0 : 12000 * std::sin(2 * M_PI * hz * i / kRate));
        const std::int16_t frame[2] = {qToLittleEndian(v), qToLittleEndian(v)};
        pcm.append(reinterpret_cast<const char *>(frame), sizeof frame);
    }
}

// A stretch of the programme: a tone (a song) or digital silence (hz 0).
struct Stretch {
    double seconds;
    double hz;
};

// The programme of kSongs: the gaps and the tones of the songs.
std::vector<Stretch> SongsProgramme() {
    std::vector<Stretch> p{{kGap, 0}};
    for (std::size_t k = 0; k < kSongs.size(); ++k)
        p.insert(p.end(), {{kSongs[k], 330 + 110 * double(k)}, {kGap, 0}});
    return p;
}

// 16-bit stereo PCM at 44.1 kHz.
bool WriteWav(const QString &path, const std::vector<Stretch> &programme) {
    QByteArray pcm;
    for (const Stretch &s : programme) Append(pcm, s.seconds, s.hz);
    QByteArray header;
    const auto u32 = [&](std::uint32_t v) {
        v = qToLittleEndian(v);
        header.append(reinterpret_cast<const char *>(&v), 4);
    };
    const auto u16 = [&](std::uint16_t v) {
        v = qToLittleEndian(v);
        header.append(reinterpret_cast<const char *>(&v), 2);
    };
    header.append("RIFF");
    u32(std::uint32_t(36 + pcm.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    header.append("data");
    u32(std::uint32_t(pcm.size()));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(header) == header.size() && f.write(pcm) == pcm.size();
}

double DurationOf(const QString &file) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    if (!p.waitForFinished(30000)) return -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble();
}

class RecorderRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char *sub : {"home", "config/Sonvale", "data", "cache", "runtime", "music", "temp", "log"})
            ASSERT_TRUE(QDir().mkpath(path(QLatin1String(sub))));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeUserIni();
    }

    QString path(const QString &sub) const { return root.path() + u'/' + sub; }

    // The first-run copy of the shipped INI with folders inside the test folder, MP3 output,
    // no first-run help and pause recognition fit for the tones.
    void writeUserIni() {
        const QString ini = userIni();
        ASSERT_TRUE(QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/Sonvale.ini"), ini));
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const struct {
            const char *section, *key;
            QString value;
        } keys[] = {
            {"General", "Language", QStringLiteral("english")},
            {"General", "LogToFile", QStringLiteral("1")},
            {"Options", "TempPath", path(QStringLiteral("temp"))},
            {"Options", "MusicPath", path(QStringLiteral("music"))},
            {"Options", "LogFilePath", path(QStringLiteral("log"))},
            {"Options", "NoStartupInfo", QStringLiteral("1")},
            {"Options", "Encoder", QStringLiteral("1")},
            {"Options", "UseMusicSubfolder", QStringLiteral("0")},
            {"DoNotChange", "EncodeDelay", QStringLiteral("1000")},
            // Half a second of silence ends a song; songs of 3 s and more are kept.
            {"NoStationData", "LengthOfPause", QStringLiteral("500")},
            {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")},
        };
        for (const auto &k : keys) setIni(k.section, k.key, k.value);
    }
    QString userIni() const { return path(QStringLiteral("config/Sonvale/Sonvale.ini")); }
    void setIni(const char *section, const char *key, const QString &value) {
        ASSERT_TRUE(ini::WriteString(userIni(), QLatin1String(section), QLatin1String(key), value));
    }

    // Runs the program as a user would, on the programme played through the file device;
    // false when it did not end by itself within the time given.
    bool run(const QString &program, const std::vector<Stretch> &programme, const QStringList &args,
             int seconds, const QProcessEnvironment &extra = {}) {
        if (!WriteWav(path(QStringLiteral("songs.wav")), programme)) return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SONVALE_CAPTURE_FILE"), path(QStringLiteral("songs.wav")));
        env.insert(extra);
        QProcess recorder;
        recorder.setProcessEnvironment(env);
        recorder.setWorkingDirectory(path(QStringLiteral("home")));
        recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        recorder.start(program, args);
        if (!recorder.waitForStarted(10000)) return false;
        const bool ended = recorder.waitForFinished(seconds * 1000);
        if (!ended) {
            recorder.kill();
            recorder.waitForFinished(5000);
            return false;
        }
        EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(recorder.exitCode(), 0);
        return true;
    }

    // The daily logs (yyyymmdd.log; two when the run passed midnight), not the encoders' log.
    QString dailyLog() const {
        QString text;
        const QDir logFolder(path(QStringLiteral("log")));
        for (const QString &name :
             logFolder.entryList({QStringLiteral("????????.log")}, QDir::Files, QDir::Name)) {
            QFile log(logFolder.filePath(name));
            if (log.open(QIODevice::ReadOnly)) text += QString::fromUtf8(log.readAll());
        }
        return text;
    }
    // The finished songs in name order.
    QStringList mp3s() const {
        return QDir(path(QStringLiteral("music")))
            .entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
    }
    double duration(const QString &mp3) const { return DurationOf(path(QStringLiteral("music/")) + mp3); }

    QTemporaryDir root;
};

TEST_F(RecorderRun, TimedRecordingOfAFileEndsByItselfWithOneMp3PerSong) {
    ASSERT_TRUE(run(QStringLiteral(SONVALE_RECORDER), SongsProgramme(),
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("1"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    150))
        << "the recorder did not quit by itself";

    const QString text = dailyLog();
    EXPECT_TRUE(text.contains(QStringLiteral("\tSTART"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\tEND "))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("\tMP3 ")), qsizetype(kSongs.size())) << text.toStdString();

    const QStringList songs = mp3s();
    ASSERT_EQ(songs.size(), qsizetype(kSongs.size())) << songs.join(u' ').toStdString();
    // Names are time stamps, so the order of names is the order of the songs. A length within
    // half a second of the song's also means no pause stayed at either end.
    for (std::size_t k = 0; k < kSongs.size(); ++k) {
        SCOPED_TRACE(songs[qsizetype(k)].toStdString());
        EXPECT_NEAR(duration(songs[qsizetype(k)]), kSongs[k], 0.5);
    }
}

// The countdown of a quarter of a minute runs out about four seconds into the second song,
// which follows the first after one second; the first song's encoding starts nine seconds
// after its end, when the program already waits to quit. The second song is still kept whole.
TEST_F(RecorderRun, TimedRecordingKeepsTheSongItsTimeRanOutInWhole) {
    setIni("DoNotChange", "EncodeDelay", QStringLiteral("9000"));
    ASSERT_TRUE(run(QStringLiteral(SONVALE_RECORDER), {{2, 0}, {9.5, 440}, {1, 0}, {12, 660}, {3, 0}},
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.25"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    90))
        << "the recorder did not quit by itself";
    const QStringList songs = mp3s();
    ASSERT_EQ(songs.size(), 2) << songs.join(u' ').toStdString() << dailyLog().toStdString();
    EXPECT_NEAR(duration(songs[0]), 9.5, 0.5);
    EXPECT_NEAR(duration(songs[1]), 12, 0.5);
    EXPECT_TRUE(dailyLog().contains(QStringLiteral("\tEND ")));
}

// Recording armed with "-auto" during the pause the file starts with keeps the song after it.
// The stream then stays silent: the countdown runs out in that silence, which no song end
// follows, and the program ends by itself once the song is encoded.
TEST_F(RecorderRun, SongAfterAnArmingPauseIsKeptAndTimeRunningOutInSilenceEndsTheRun) {
    // One silent buffer is a pause: the file's first buffer already starts one.
    setIni("NoStationData", "LengthOfPause", QStringLiteral("50"));
    ASSERT_TRUE(run(QStringLiteral(SONVALE_RECORDER), {{2, 0}, {8, 550}, {2, 0}},
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.25"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    60))
        << "the recorder did not quit by itself";
    const QStringList songs = mp3s();
    ASSERT_EQ(songs.size(), 1) << songs.join(u' ').toStdString() << dailyLog().toStdString();
    EXPECT_NEAR(duration(songs[0]), 8, 0.5);
}

// A long blacklist from the user's log folder is in force from the start, as is the white
// list; with AutoExclude each recorded song joins the blacklist, and every old line stays.
TEST_F(RecorderRun, RecordedSongsJoinTheBlacklistAndEveryOldEntryStays) {
    QByteArray exclude;
    for (int i = 1; i <= 400; ++i) exclude += QStringLiteral("Artist %1 - Title [%1] #?\r\n").arg(i).toUtf8();
    exclude += "Banned*\r\nÄrger über alles\r\n";
    const auto writeFile = [&](const char *name, const QByteArray &bytes) {
        QFile f(path(QStringLiteral("log/")) + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    writeFile("Exclude.txt", exclude);
    writeFile("Include.txt", "Banned - Live*\r\n");
    QFile names(path(QStringLiteral("names.txt")));
    ASSERT_TRUE(names.open(QIODevice::WriteOnly));
    names.write("Kept\tOne #1\nBanned\tTwo\nBanned\tLive Three\n");
    names.close();
    setIni("Options", "AutoExclude", QStringLiteral("1"));
    setIni("Test Radio", "LengthOfPause", QStringLiteral("500"));
    setIni("Test Radio", "IgnoreShortSongs", QStringLiteral("3"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("SONVALE_TEST_SONG_NAMES"), names.fileName());

    ASSERT_TRUE(run(QStringLiteral(SONVALE_NAMED_SONGS_RECORDER),
                    {{2, 0}, {7, 440}, {2, 0}, {7, 550}, {2, 0}, {9, 660}, {3, 0}},
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.25"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    90, env))
        << "the recorder did not quit by itself";

    // The second song is on the blacklist; the third too, but the white list wins.
    EXPECT_EQ(mp3s(),
              (QStringList{QStringLiteral("Banned - Live Three.mp3"), QStringLiteral("Kept - One #1.mp3")}))
        << dailyLog().toStdString();
    QFile after(path(QStringLiteral("log/Exclude.txt")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(after.readAll()),
              QString::fromUtf8(exclude) + QStringLiteral("Kept - One [#]1\r\nBanned - Live Three\r\n"));
}

} // namespace
