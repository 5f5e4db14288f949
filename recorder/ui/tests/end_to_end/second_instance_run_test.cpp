// Two real recorders on the same recording folder: the first repairs what a killed run left
// there; a second one started with "-update" (which runs beside the first) leaves the WAV the
// first is still writing alone and says nothing about it, and the first one's song comes out
// whole.
// Runs in real time: the file device plays at the pace of the audio (about 40 s).
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

namespace {

using namespace e2e;

constexpr double kSong = 20;

// A WAV of the recorder's own layout whose writer was killed: its sizes claim no audio.
bool WriteLeftover(const QString &path, double seconds) {
    QByteArray h("RIFF\xFF\xFF\xFF\xFFWAVEfmt \x10\0\0\0\x01\0\x02\0....\0\0\0\0\x04\0\x10\0data\0\0\0\0", 44);
    qToLittleEndian(std::uint32_t(kRate), h.data() + 24);
    qToLittleEndian(std::uint32_t(kRate * 4), h.data() + 28);
    QByteArray pcm;
    Append(pcm, seconds, 440);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(h) == h.size() && f.write(pcm) == pcm.size();
}

int Count(const QString &text, const QString &what) {
    return int(text.count(what));
}

TEST(SecondInstance, UpdateRunBesideARecorderLeavesItsWavAlone) {
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    ProgramFolder program;
    ASSERT_TRUE(program.make(QByteArray()));
    // The update check of the second run asks a local port where nothing answers.
    const QString lang = QFileInfo(program.program()).path() + QStringLiteral("/english.lang");
    QFile::setPermissions(lang, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QFile f(lang);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        text.replace(QRegularExpression(QStringLiteral("(^|\\n)homepage=[^\\r\\n]*")),
                     QStringLiteral("\\1homepage=http://127.0.0.1:9/"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    folders.writeUserIni({{"NoStationData", "LengthOfPause", QStringLiteral("500")},
                          {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
    const QString recording = folders.path(QStringLiteral("temp/sonvale"));
    ASSERT_TRUE(QDir().mkpath(recording));
    QFile::setPermissions(recording, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString leftover = recording + QStringLiteral("/200101010101.wav");
    ASSERT_TRUE(WriteLeftover(leftover, 2));
    QFile::setPermissions(leftover, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    ASSERT_TRUE(WriteSongsWav(wav, {kSong}, 2));
    const QProcessEnvironment env = folders.environment(wav);

    // The first recorder repairs the leftover and records the song.
    QProcess first;
    StartRecorder(first, program.program(), env, folders, {QStringLiteral("-auto"), QStringLiteral("-dontask")});
    ASSERT_TRUE(first.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    QString writing; // the first recorder's song, once several seconds of it are in the file
    while (writing.isEmpty() && clock.elapsed() < 60000 && first.state() == QProcess::Running) {
        for (const QString &name : QDir(recording).entryList({QStringLiteral("*.wav")}, QDir::Files)) {
            const QString path = recording + u'/' + name;
            if (path != leftover && QFileInfo(path).size() > 44 + 4 * kRate * 4) writing = path;
        }
        first.waitForFinished(50);
    }
    ASSERT_FALSE(writing.isEmpty()) << folders.logText().toStdString();
    QString log = folders.logText();
    ASSERT_EQ(Count(log, QStringLiteral("left unfinished")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(leftover + QStringLiteral(": left unfinished, sizes repaired (2.0 s of audio)")))
        << log.toStdString();

    // A second one with "-update" starts beside it and is ended once it has started.
    QProcess second;
    StartRecorder(second, program.program(), env, folders, {QStringLiteral("-update"), QStringLiteral("-dontask")});
    ASSERT_TRUE(second.waitForStarted(10000));
    while (Count(folders.logText(), QStringLiteral("\tSTART")) < 2 && clock.elapsed() < 90000 &&
           second.state() == QProcess::Running)
        second.waitForFinished(50);
    ASSERT_EQ(Count(folders.logText(), QStringLiteral("\tSTART")), 2) << folders.logText().toStdString();
    if (second.state() == QProcess::Running) ::kill(pid_t(second.processId()), SIGTERM);
    ASSERT_TRUE(WaitForQuit(second, 60000)) << "the second recorder did not end";
    ASSERT_EQ(first.state(), QProcess::Running) << folders.logText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(writing));
    log = folders.logText();
    EXPECT_EQ(Count(log, QStringLiteral("left unfinished")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(writing)) << log.toStdString();

    // The first recorder's song ends at the pause after it and is encoded whole.
    while (Count(folders.logText(), QStringLiteral("\tMP3 \t")) < 1 && clock.elapsed() < 120000 &&
           first.state() == QProcess::Running)
        first.waitForFinished(100);
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(WaitForQuit(first, 60000));
    log = folders.logText();
    ASSERT_EQ(Count(log, QStringLiteral("\tMP3 \t")), 1) << log.toStdString();
    // The encoder it started goes on after it and makes its file when the machine lets it.
    QElapsedTimer encoded;
    encoded.start();
    const auto mp3s = [&] {
        return QDir(folders.path(QStringLiteral("music"))).entryList({QStringLiteral("*.mp3")});
    };
    while (mp3s().isEmpty() && encoded.elapsed() < 60000) QThread::msleep(200);
    const QStringList songs = mp3s();
    ASSERT_EQ(songs.size(), 1) << log.toStdString();
    const QString mp3 = folders.path(QStringLiteral("music/")) + songs[0];
    while (std::abs(DurationOf(mp3) - kSong) > 0.5 && encoded.elapsed() < 60000) QThread::msleep(200);
    EXPECT_NEAR(DurationOf(mp3), kSong, 0.5);
    EXPECT_EQ(Count(log, QStringLiteral("left unfinished")), 1) << log.toStdString();
}

} // namespace
