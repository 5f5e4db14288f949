// The real recorder, started as a user would start it, records a WAV file of songs played
// through the file capture device until a timed recording ends it, and quits by itself.
// Runs in real time: the file device plays at the pace of the audio.
#include "recorder/ui/tests/end_to_end/recorder_run.h"

namespace {

using namespace recorder_run;

TEST_F(RecorderRun, TimedRecordingOfAFileEndsByItselfWithOneMp3PerSong) {
    QProcess recorder;
    Start(recorder, Environment());
    ASSERT_TRUE(recorder.waitForStarted(10000));
    const bool ended = WaitForEnd(recorder);
    ASSERT_TRUE(ended) << "the recorder did not quit by itself";
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(recorder.exitCode(), 0);

    // The daily logs (yyyymmdd.log; two when the run passed midnight), not the encoders' log.
    QString text;
    const QDir logFolder(path(QStringLiteral("log")));
    for (const QString &name :
         logFolder.entryList({QStringLiteral("????????.log")}, QDir::Files, QDir::Name)) {
        QFile log(logFolder.filePath(name));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        text += QString::fromUtf8(log.readAll());
    }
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
