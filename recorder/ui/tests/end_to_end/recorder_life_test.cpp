// The real recorder's life as a user sees it: a first start with the shipped defaults (also
// as root, past the first minute's checks), the end through a signal, "-regclasses", and a
// recording folder that is not the user's own.
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace e2e;

// The file device's WAV and the environment of a user session in the tree, nothing else.
QProcessEnvironment SessionOf(const RunFolders &folders, const QString &wav) {
    QProcessEnvironment env = folders.environment(wav);
    env.remove(QStringLiteral("TMPDIR"));
    env.remove(QStringLiteral("SONVALE_MESSAGE_LOG"));
    return env;
}

QString ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

mode_t ModeOf(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// The first WAV in folder, "" when none.
QString FirstWav(const QString &folder) {
    const QStringList wavs = QDir(folder).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    return wavs.isEmpty() ? QString() : folder + u'/' + wavs.first();
}

// A first start on a fresh profile with every shipped default: no language chosen (the
// "-dontask" run takes the dialog's default answer), the first-run help page, the first
// minute's update check, songs as WAVs in the music folder, recordings in the user's cache.
// Run as root (as the tests run here) the web engine of the help window runs without its
// sandbox and says so once; the program goes on recording and ends by itself.
TEST(RecorderLife, FirstStartWithTheShippedDefaultsRecordsPastTheFirstMinuteAndEndsByItself) {
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    // Songs longer than the shortest song kept by default (35 s); "-time 1" ends the run at
    // the end of the song that plays when the minute is over.
    const std::vector<double> songs = {40, 40, 40};
    ASSERT_TRUE(WriteSongsWav(wav, songs, 3));
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), SessionOf(folders, wav), folders,
                  {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("1"),
                   QStringLiteral("-quit"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    const bool ended = WaitForQuit(recorder, 200 * 1000);

    const QString config = folders.path(QStringLiteral("config/Sonvale"));
    QString log;
    for (const QString &name :
         QDir(config).entryList({QStringLiteral("????????.log")}, QDir::Files, QDir::Name))
        log += ReadAll(config + u'/' + name);
    ASSERT_TRUE(ended) << "the recorder did not end by itself\n" << log.toStdString();
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(recorder.exitCode(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("\tSTART"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND "))) << log.toStdString();
    if (::geteuid() == 0) {
        EXPECT_EQ(log.count(QStringLiteral("the web engine runs without its sandbox")), 1)
            << log.toStdString();
    }

    // Whole songs, as WAVs (the shipped format) in the user's music folder.
    QStringList kept;
    QDirIterator it(folders.path(QStringLiteral("home/Music")), {QStringLiteral("*.wav")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) kept << it.next();
    ASSERT_GE(kept.size(), 2) << log.toStdString();
    for (const QString &song : kept) EXPECT_NEAR(DurationOf(song), 40, 0.5) << song.toStdString();

    // The recording folder is the user's own, in the cache folder, open to no one else.
    const QString recording = folders.path(QStringLiteral("cache/Sonvale/sonvale"));
    EXPECT_TRUE(QFileInfo(recording).isDir());
    EXPECT_EQ(ModeOf(recording), mode_t(0700));
}

// The real recorder, some seconds into a song of the file device.
class RecorderInSong : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.valid());
        folders.writeUserIni({{"Options", "Encoder", QStringLiteral("0")},
                              {"Options", "UseMusicSubfolder", QStringLiteral("0")},
                              {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                              {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
        // The device opens inside the first pause, so recording starts with the song.
        ASSERT_TRUE(WriteWav(folders.path(QStringLiteral("songs.wav")), {{4, 0}, {30, 440}, {2, 0}}));
        StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER),
                      SessionOf(folders, folders.path(QStringLiteral("songs.wav"))), folders,
                      {QStringLiteral("-auto"), QStringLiteral("-dontask")});
        ASSERT_TRUE(recorder.waitForStarted(10000));
        // The song's temporary WAV is open (its audio reaches the file in larger steps); the
        // signal comes 8 s into the song.
        QElapsedTimer t;
        t.start();
        while (FirstWav(temp()).isEmpty() && t.elapsed() < 20000) QThread::msleep(50);
        ASSERT_FALSE(FirstWav(temp()).isEmpty()) << folders.logText().toStdString();
        QThread::sleep(8);
    }

    QString music() const { return folders.path(QStringLiteral("music")); }
    QString temp() const { return folders.path(QStringLiteral("temp/sonvale")); }

    RunFolders folders;
    QProcess recorder;
};

// SIGTERM, SIGINT and SIGHUP end the run as Quit does: the song in progress is kept as far as
// it got, the log ends with END and the status is 0.
class RecorderSignals : public RecorderInSong, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Each, RecorderSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto &p) { return std::string(sigabbrev_np(p.param)); });

TEST_P(RecorderSignals, ASignalDuringASongEndsTheRunAndKeepsTheSong) {
    ASSERT_EQ(::kill(pid_t(recorder.processId()), GetParam()), 0);
    ASSERT_TRUE(WaitForQuit(recorder, 30000)) << "the recorder did not end on the signal";
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(recorder.exitCode(), 0);
    const QString log = folders.logText();
    EXPECT_TRUE(log.trimmed().endsWith(QStringLiteral("\tEND"))) << log.toStdString();
    // The song's encoder job was started by the shutdown and finishes on its own.
    QElapsedTimer t;
    t.start();
    while (FirstWav(music()).isEmpty() && t.elapsed() < 20000) QThread::msleep(100);
    QThread::msleep(500);
    const QString song = FirstWav(music());
    ASSERT_FALSE(song.isEmpty()) << log.toStdString();
    // Recorded from the song's start until about the signal; never the whole song.
    EXPECT_GT(DurationOf(song), 2.0);
    EXPECT_LT(DurationOf(song), 25.0);
}

// A second signal while the shutdown runs ends the process at once.
TEST_F(RecorderInSong, ASecondSignalEndsAtOnce) {
    const pid_t pid = pid_t(recorder.processId());
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    ASSERT_TRUE(WaitForQuit(recorder, 30000));
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
    // Both can be pending at once on a busy machine; the kernel then hands over the lower
    // number first, so the one that ends the process is either.
    EXPECT_TRUE(recorder.exitCode() == 128 + SIGHUP || recorder.exitCode() == 128 + SIGINT)
        << recorder.exitCode();
}

// "-regclasses": message 909, START and END in the log, and the process ends.
TEST(RecorderLife, RegclassesEndsAfterItsShutdown) {
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({});
    QProcessEnvironment env = SessionOf(folders, QString());
    env.remove(QStringLiteral("SONVALE_CAPTURE_FILE"));
    const QString messages = folders.path(QStringLiteral("messages.txt"));
    env.insert(QStringLiteral("SONVALE_MESSAGE_LOG"), messages);
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders, {QStringLiteral("-regclasses")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    ASSERT_TRUE(WaitForQuit(recorder, 30000)) << "sonvale -regclasses did not end";
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(recorder.exitCode(), 0);
    const QString log = folders.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("\tSTART"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND "))) << log.toStdString();
    EXPECT_TRUE(ReadAll(messages).contains(QStringLiteral("registered"))) << ReadAll(messages).toStdString();
}

struct FolderCase {
    const char *what;
    mode_t mode;
    bool otherOwner; // needs root to hand the folder to another user
    const char *reason;
};

class RecordingFolder : public ::testing::TestWithParam<FolderCase> {};

INSTANTIATE_TEST_SUITE_P(Refused, RecordingFolder,
                         ::testing::Values(FolderCase{"writable_by_others", 0777, false,
                                                      "other users may write"},
                                           FolderCase{"writable_by_its_group", 0770, false,
                                                      "its group may write"},
                                           FolderCase{"of_another_user", 0700, true, "another user"}),
                         [](const auto &p) { return std::string(p.param.what); });

// A recording folder that is not the user's own, or that anyone else (group or others) may
// write to, is refused: the run ends at once with an ERROR in the log and the message, with a
// status that says it did not start, and nothing is recorded.
TEST_P(RecordingFolder, NotTheUsersOwnIsRefused) {
    const FolderCase c = GetParam();
    if (c.otherOwner && ::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({});
    const QString recording = folders.path(QStringLiteral("temp/sonvale"));
    ASSERT_TRUE(QDir().mkpath(recording));
    ASSERT_EQ(::chmod(QFile::encodeName(recording).constData(), c.mode), 0);
    if (c.otherOwner) {
        ASSERT_EQ(::chown(QFile::encodeName(recording).constData(), 65534, 65534), 0);
    }
    ASSERT_TRUE(WriteSongsWav(folders.path(QStringLiteral("songs.wav")), {5}, 1));
    QProcessEnvironment env = SessionOf(folders, folders.path(QStringLiteral("songs.wav")));
    const QString messages = folders.path(QStringLiteral("messages.txt"));
    env.insert(QStringLiteral("SONVALE_MESSAGE_LOG"), messages);
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders, {QStringLiteral("-auto")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    ASSERT_TRUE(WaitForQuit(recorder, 30000)) << "the recorder did not end";
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(recorder.exitCode(), 0);
    const QString log = folders.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("\tERROR\tThe recording folder ") + recording))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String(c.reason))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND "))) << log.toStdString();
    EXPECT_TRUE(ReadAll(messages).contains(recording)) << ReadAll(messages).toStdString();
    EXPECT_TRUE(QDir(recording).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(folders.path(QStringLiteral("music"))).entryList(QDir::Files).isEmpty());
}

// "%Temp%" is the user's own temporary folder ($TMPDIR): a TEMP variable naming a shared
// folder where another user owns "sonvale" does not keep the recorder from starting.
TEST(RecorderLife, TempVariableOfASharedFolderGivesWayToTmpdir) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({{"Options", "TempPath", QStringLiteral("%Temp%")}});
    const QString shared = folders.path(QStringLiteral("shared/sonvale"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
    const QString tmpdir = folders.path(QStringLiteral("tmpdir"));
    ASSERT_TRUE(QDir().mkpath(tmpdir));
    ASSERT_TRUE(WriteWav(folders.path(QStringLiteral("songs.wav")), {{2, 0}, {6, 440}, {2, 0}}));
    QProcessEnvironment env = SessionOf(folders, folders.path(QStringLiteral("songs.wav")));
    env.insert(QStringLiteral("TEMP"), folders.path(QStringLiteral("shared")));
    env.insert(QStringLiteral("TMP"), folders.path(QStringLiteral("shared")));
    env.insert(QStringLiteral("TMPDIR"), tmpdir);
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders,
                  {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.1"),
                   QStringLiteral("-quit"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    ASSERT_TRUE(WaitForQuit(recorder, 90000)) << "the recorder did not end by itself";
    const QString log = folders.logText();
    EXPECT_EQ(recorder.exitCode(), 0) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("\tERROR"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\tSTART"))) << log.toStdString();
    EXPECT_TRUE(QFileInfo(tmpdir + QStringLiteral("/sonvale")).isDir());
    EXPECT_TRUE(QDir(shared).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

// A user INI saved with CR-only line ends is read as its settings: the run records into the
// folders it names, and "-dontask" never waits in the language dialog.
TEST(RecorderLife, UserIniWithCrOnlyLineEndsIsReadAsItsSettings) {
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({{"Options", "Encoder", QStringLiteral("0")},
                          {"Options", "UseMusicSubfolder", QStringLiteral("0")},
                          {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                          {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
    QFile ini(folders.userIni());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll().replace("\r\n", "\n").replace('\n', '\r');
    ini.close();
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
    ini.close();
    // A song shorter than the shortest kept by default (35 s): kept only when the INI is read.
    ASSERT_TRUE(WriteWav(folders.path(QStringLiteral("songs.wav")), {{4, 0}, {8, 440}, {3, 0}}));
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER),
                  SessionOf(folders, folders.path(QStringLiteral("songs.wav"))), folders,
                  {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.1"),
                   QStringLiteral("-quit"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    ASSERT_TRUE(WaitForQuit(recorder, 90000)) << "the recorder did not end by itself";
    EXPECT_EQ(recorder.exitCode(), 0);
    const QStringList wavs = QDir(folders.path(QStringLiteral("music"))).entryList({QStringLiteral("*.wav")});
    ASSERT_EQ(wavs.size(), 1) << folders.logText().toStdString();
    EXPECT_NEAR(DurationOf(folders.path(QStringLiteral("music/")) + wavs[0]), 8, 0.5);
}

} // namespace
