// The real recorder, started as a user would start it, records a WAV file of songs played
// through the file capture device until a timed recording ends it, and quits by itself.
// Runs in real time: the file device plays at the pace of the audio.
#include "tests/support/recorder_sandbox.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double kGap = 3.0; // digital silence before, between and after the songs
// "-time 1" stops at the end of the song that plays when the minute is over: the last
// song is long enough to hold that moment, wherever recording began.
const std::vector<double> kSongs = {8, 6, 10, 7, 9, 20};

class RecorderRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Half a second of silence ends a song; songs of 3 s and more are kept.
        ASSERT_TRUE(sandbox.prepare({{"NoStationData", "LengthOfPause", QStringLiteral("500")},
                                     {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}}));
        ASSERT_TRUE(testsupport::WriteToneSongsWav(sandbox.path(QStringLiteral("songs.wav")), kGap, kSongs));
    }
    testsupport::RecorderSandbox sandbox;
};

TEST_F(RecorderRun, TimedRecordingOfAFileEndsByItselfWithOneMp3PerSong) {
    QProcess recorder;
    recorder.setProcessEnvironment(sandbox.environment());
    recorder.setWorkingDirectory(sandbox.path(QStringLiteral("home")));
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

    const QString text = sandbox.dailyLogs();
    EXPECT_TRUE(text.contains(QStringLiteral("\tSTART"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\tEND "))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("\tMP3 ")), qsizetype(kSongs.size())) << text.toStdString();

    const QDir music(sandbox.path(QStringLiteral("music")));
    const QStringList mp3s = sandbox.songs();
    ASSERT_EQ(mp3s.size(), qsizetype(kSongs.size())) << mp3s.join(u' ').toStdString();
    // Names are time stamps, so the order of names is the order of the songs. A length within
    // half a second of the song's also means no pause stayed at either end.
    for (std::size_t k = 0; k < kSongs.size(); ++k) {
        SCOPED_TRACE(mp3s[qsizetype(k)].toStdString());
        EXPECT_NEAR(testsupport::DurationOf(music.filePath(mp3s[qsizetype(k)])), kSongs[k], 0.5);
    }
}

} // namespace
