// The real recorder, started as a user would start it, records a WAV file of songs played
// through the file capture device until a timed recording ends it, and quits by itself.
// Runs in real time: the file device plays at the pace of the audio.
#include "recorder/ui/tests/end_to_end/run_folder.h"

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

// 16-bit stereo PCM at 44.1 kHz: the gaps and the tones of the songs.
bool WriteSongsWav(const QString &path) {
    QByteArray pcm;
    Append(pcm, kGap, 0);
    for (std::size_t k = 0; k < kSongs.size(); ++k) {
        Append(pcm, kSongs[k], 330 + 110 * double(k));
        Append(pcm, kGap, 0);
    }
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
        ASSERT_TRUE(run.Make());
        ASSERT_TRUE(WriteSongsWav(path(QStringLiteral("songs.wav"))));
        // MP3 output and pause recognition fit for the tones: half a second of silence ends a
        // song; songs of 3 s and more are kept.
        ASSERT_TRUE(run.WriteUserIni({
            {"General", "LogToFile", QStringLiteral("1")},
            {"Options", "Encoder", QStringLiteral("1")},
            {"Options", "UseMusicSubfolder", QStringLiteral("0")},
            {"DoNotChange", "EncodeDelay", QStringLiteral("1000")},
            {"NoStationData", "LengthOfPause", QStringLiteral("500")},
            {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")},
        }));
    }

    QString path(const QString &sub) const { return run.Path(sub); }

    testsupport::RunFolder run;
};

TEST_F(RecorderRun, TimedRecordingOfAFileEndsByItselfWithOneMp3PerSong) {
    QProcessEnvironment env = run.Environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SONVALE_CAPTURE_FILE"), path(QStringLiteral("songs.wav")));
    QProcess recorder;
    recorder.setProcessEnvironment(env);
    recorder.setWorkingDirectory(path(QStringLiteral("home")));
    recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recorder.start(QStringLiteral(SONVALE_RECORDER),
                   {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("1"),
                    QStringLiteral("-quit"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    const bool ended = recorder.waitForFinished(150000);
    if (!ended) {
        recorder.kill();
        recorder.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the recorder did not quit by itself";
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(recorder.exitCode(), 0);

    const QString text = run.Log();
    EXPECT_TRUE(text.contains(QStringLiteral("\tSTART"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\tEND "))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("\tMP3 ")), qsizetype(kSongs.size())) << text.toStdString();

    const QDir music(path(QStringLiteral("music")));
    const QStringList mp3s = music.entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
    ASSERT_EQ(mp3s.size(), qsizetype(kSongs.size())) << mp3s.join(u' ').toStdString();
    // Names are time stamps, so the order of names is the order of the songs. A length within
    // half a second of the song's also means no pause stayed at either end.
    for (std::size_t k = 0; k < kSongs.size(); ++k) {
        SCOPED_TRACE(mp3s[qsizetype(k)].toStdString());
        EXPECT_NEAR(DurationOf(music.filePath(mp3s[qsizetype(k)])), kSongs[k], 0.5);
    }
}

} // namespace
