// The real recorder when its process does not run as it should: stopped for a while in the
// middle of a song, it still keeps every song sample for sample; killed in the middle of a
// song, it leaves a WAV that plays, and its next start repairs that WAV's sizes and says so.
// Runs in real time on the file capture device, with WAV output.
#include "platform/riff/wav_reader.h"
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

using namespace e2e;
using namespace std::chrono_literals;

class StalledAndKilled : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.valid());
        folders.writeUserIni({{"Options", "UseMusicSubfolder", QStringLiteral("0")},
                              {"Options", "Encoder", QStringLiteral("0")},
                              {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                              {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
    }
    QString path(const QString &sub) const { return folders.path(sub); }

    // The audio of the programme as the file device plays it.
    QByteArray source(const std::vector<Stretch> &programme) {
        const QString file = path(QStringLiteral("songs.wav"));
        EXPECT_TRUE(WriteWav(file, programme));
        return riff::ReadWavData(file);
    }
    void start(QProcess &recorder, const QString &wav, const QStringList &args) {
        StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), folders.environment(wav), folders, args);
        ASSERT_TRUE(recorder.waitForStarted(10000));
    }
    static void signal(QProcess &p, int sig) { ::kill(static_cast<pid_t>(p.processId()), sig); }

    // The song's audio is one stretch of the source, sample for sample: nothing lost, doubled
    // or changed. Returns its length in seconds.
    static double ExactStretch(const QByteArray &song, const QByteArray &source) {
        EXPECT_GE(song.size(), 8820);
        const qsizetype at = source.indexOf(song.left(8820));
        EXPECT_GE(at, 0) << "the song's beginning is not in the source";
        if (at < 0) return -1;
        EXPECT_TRUE(source.mid(at, song.size()) == song) << "the song differs from the source";
        return double(song.size()) / (kRate * 4);
    }

    QStringList wavs(const QString &sub) const {
        return QDir(path(sub)).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    }

    RunFolders folders;
};

TEST_F(StalledAndKilled, StoppedForFourSecondsInASongItKeepsEverySongExactly) {
    const std::vector<Stretch> programme = {{3, 0}, {10, 440}, {3, 0}, {8, 660}, {3, 0}};
    const QByteArray pcm = source(programme);
    QProcess recorder;
    start(recorder, path(QStringLiteral("songs.wav")),
          {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.3"), QStringLiteral("-quit"),
           QStringLiteral("-dontask")});
    std::this_thread::sleep_for(8s); // in the first song
    signal(recorder, SIGSTOP);
    std::this_thread::sleep_for(4s);
    signal(recorder, SIGCONT);
    ASSERT_TRUE(WaitForQuit(recorder, 120000)) << "the recorder did not quit by itself";

    const QString log = folders.logText();
    const QStringList songs = wavs(QStringLiteral("music"));
    ASSERT_EQ(songs.size(), 2) << songs.join(u' ').toStdString() << log.toStdString();
    const double lengths[] = {10, 8};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(songs[k].toStdString());
        const double seconds =
            ExactStretch(riff::ReadWavData(path(QStringLiteral("music/")) + songs[k]), pcm);
        EXPECT_NEAR(seconds, lengths[k], 0.5);
    }
    EXPECT_FALSE(log.contains(QStringLiteral("sound lost"))) << log.toStdString();
}

TEST_F(StalledAndKilled, KilledInASongItLeavesAPlayableWavThatTheNextStartRepairs) {
    const QByteArray pcm = source({{3, 0}, {20, 440}, {3, 0}});
    QProcess recorder;
    start(recorder, path(QStringLiteral("songs.wav")), {QStringLiteral("-auto"), QStringLiteral("-dontask")});
    // Some seconds into the song, as far as the recording has got (it may start late on a busy
    // machine).
    const auto recordedSeconds = [&] {
        const QStringList now = wavs(QStringLiteral("temp/sonvale"));
        if (now.isEmpty()) return 0.0;
        return double(QFileInfo(path(QStringLiteral("temp/sonvale/")) + now[0]).size() - 44) / (kRate * 4);
    };
    QElapsedTimer waited;
    waited.start();
    while (recordedSeconds() < 7 && waited.elapsed() < 120000 && recorder.state() == QProcess::Running)
        std::this_thread::sleep_for(50ms);
    ASSERT_GE(recordedSeconds(), 7) << "the song was not recorded" << folders.logText().toStdString();
    signal(recorder, SIGKILL);
    recorder.waitForFinished(10000);

    const QString folder = path(QStringLiteral("temp/sonvale/"));
    const QStringList left = wavs(QStringLiteral("temp/sonvale"));
    ASSERT_EQ(left.size(), 1) << folders.logText().toStdString();
    const QString file = folder + left[0];
    {
        // Playable as it is: the header tells all but the last second.
        const auto w = riff::ReadWav(file);
        ASSERT_TRUE(w);
        EXPECT_GE(double(w->dataSize) / (kRate * 4), QFileInfo(file).size() / double(kRate * 4) - 1.05);
        EXPECT_NEAR(DurationOf(file), double(w->dataSize) / (kRate * 4), 0.05);
    }

    // The next start, on a silent stream, ends by itself after a few seconds.
    ASSERT_TRUE(WriteWav(path(QStringLiteral("silence.wav")), {{8, 0}}));
    QProcess again;
    start(again, path(QStringLiteral("silence.wav")),
          {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.05"), QStringLiteral("-quit"),
           QStringLiteral("-dontask")});
    ASSERT_TRUE(WaitForQuit(again, 60000)) << "the second start did not quit by itself";

    const QString log = folders.logText();
    EXPECT_EQ(log.count(QStringLiteral("left unfinished, sizes repaired")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(file + QStringLiteral(": left unfinished, sizes repaired")))
        << log.toStdString();
    ASSERT_EQ(wavs(QStringLiteral("temp/sonvale")), left) << "the WAV stays for the offline encoder";
    const auto w = riff::ReadWav(file);
    ASSERT_TRUE(w);
    const qint64 size = QFileInfo(file).size();
    EXPECT_EQ(qint64(w->riffSize), size - 8);
    EXPECT_EQ(qint64(w->dataSize), size - 44);
    const double seconds = ExactStretch(riff::ReadWavData(file), pcm);
    EXPECT_GT(seconds, 3);
    EXPECT_NEAR(DurationOf(file), seconds, 0.05);
}

} // namespace
