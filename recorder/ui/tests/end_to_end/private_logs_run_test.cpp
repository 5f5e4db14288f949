// The logs of the real recorder tell what the user recorded: a log folder the program makes is
// for the user alone (0700), and the day's log and encode.log it makes are 0600, also in a
// folder of the user's own that it leaves as it is. Runs in real time (about half a minute).
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <sys/stat.h>

namespace {

using namespace e2e;

mode_t ModeOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

struct LogCase {
    const char *what;
    const char *folder; // the log folder, under the run's tree
    mode_t existing;    // the folder's mode when the user made it; 0: the program makes it
    mode_t expectedFolder;
};

class PrivateLogs : public ::testing::TestWithParam<LogCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, PrivateLogs,
                         ::testing::Values(LogCase{"made_by_the_program", "logs/new", 0, 0700},
                                           LogCase{"the_users_own_folder", "own", 0755, 0755}),
                         [](const auto &run) { return std::string(run.param.what); });

TEST_P(PrivateLogs, LogFilesAreForTheUserAlone) {
    const LogCase &c = GetParam();
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    const QString logs = folders.path(QLatin1String(c.folder));
    if (c.existing) {
        ASSERT_TRUE(QDir().mkpath(logs));
        ASSERT_EQ(::chmod(QFile::encodeName(logs).constData(), c.existing), 0);
    }
    ASSERT_TRUE(WriteSongsWav(folders.path(QStringLiteral("songs.wav")), {6, 20}, 2));
    folders.writeUserIni({{"Options", "LogFilePath", logs},
                          {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                          {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER),
                  folders.environment(folders.path(QStringLiteral("songs.wav"))), folders,
                  {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.2"),
                   QStringLiteral("-quit"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    ASSERT_TRUE(WaitForQuit(recorder, 150000)) << "the timed run did not end";
    EXPECT_EQ(recorder.exitCode(), 0);

    // The day's logs (two when the run passed midnight) and the encoders' log.
    const QStringList files = QDir(logs).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    EXPECT_TRUE(files.contains(QStringLiteral("encode.log"))) << "no song was encoded";
    ASSERT_GE(files.size(), 2) << files.join(u' ').toStdString();
    EXPECT_EQ(ModeOf(logs), c.expectedFolder);
    for (const QString &f : files) EXPECT_EQ(ModeOf(logs + u'/' + f), mode_t(0600)) << f.toStdString();
}

} // namespace
