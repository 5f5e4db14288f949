// The installed suite: "cmake --install" into a temporary prefix lays out the program folder,
// links in bin, launchers and icons; the launchers are valid desktop entries; and the
// recorder started the way its launcher starts it records a short timed run.
#include "desktop/tests/exec_line.h"
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace {

using namespace e2e;

const QStringList kPrograms = {QStringLiteral("sonvale"), QStringLiteral("dovrane"),
                               QStringLiteral("pellisto"), QStringLiteral("quibbet")};

// One install for every test of this program.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new QTemporaryDir;
        QProcess cmake;
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(SONVALE_CMAKE),
                    {QStringLiteral("--install"), QStringLiteral(SONVALE_BUILD_DIR),
                     QStringLiteral("--prefix"), prefix_->path()});
        installed_ = cmake.waitForFinished(300000) && cmake.exitStatus() == QProcess::NormalExit &&
                     cmake.exitCode() == 0;
        output_ = new QString(QString::fromUtf8(cmake.readAll()));
    }
    static void TearDownTestSuite() {
        delete prefix_;
        delete output_;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << output_->toStdString(); }

    static QString Path(const QString &sub) { return prefix_->path() + u'/' + sub; }

    static QTemporaryDir *prefix_;
    static QString *output_;
    static bool installed_;
};

QTemporaryDir *Installed::prefix_ = nullptr;
QString *Installed::output_ = nullptr;
bool Installed::installed_ = false;

TEST_F(Installed, ProgramsStandInTheirProgramFolderWithLinksLaunchersAndIcons) {
    for (const QString &program : kPrograms) {
        SCOPED_TRACE(program.toStdString());
        const QFileInfo exe(Path(QStringLiteral("lib/sonvale/")) + program);
        EXPECT_TRUE(exe.isFile() && exe.isExecutable());
        const QFileInfo link(Path(QStringLiteral("bin/")) + program);
        EXPECT_TRUE(link.isSymLink());
        EXPECT_EQ(link.canonicalFilePath(), exe.canonicalFilePath());
        EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("share/icons/hicolor/scalable/apps/")) + program +
                                      QStringLiteral(".svg")));
        const QString launcher =
            Path(QStringLiteral("share/applications/")) + program + QStringLiteral(".desktop");
        QSettings entry(launcher, QSettings::IniFormat);
        EXPECT_EQ(entry.value(QStringLiteral("Desktop Entry/Icon")).toString(), program);
        EXPECT_EQ(entry.value(QStringLiteral("Desktop Entry/Type")).toString(),
                  QStringLiteral("Application"));
        const QStringList exec = ExecOf(launcher);
        ASSERT_FALSE(exec.isEmpty());
        EXPECT_EQ(exec.first(), exe.absoluteFilePath());
    }
    // The program folder holds what the programs read beside themselves.
    for (const char *file : {"SonvaleFix.ini", "Sonvale.ini", "english.lang", "deutsch.lang", "MSIE.ini",
                             "Help/english", "Help/deutsch"})
        EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("lib/sonvale/")) + QLatin1String(file))) << file;
}

TEST_F(Installed, LaunchersAreValidDesktopEntries) {
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty()) GTEST_SKIP() << "desktop-file-validate not found (desktop-file-utils)";
    for (const QString &program : kPrograms) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(validate,
                {Path(QStringLiteral("share/applications/")) + program + QStringLiteral(".desktop")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("error:"))) << out.toStdString();
    }
}

// Two songs of 8 s between pauses; a quarter of a minute runs out in the second song, which
// is kept whole, and the run ends by itself.
TEST_F(Installed, TheRecorderStartedFromItsLauncherRecordsATimedRun) {
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({{"Options", "UseMusicSubfolder", QStringLiteral("0")},
                          {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                          {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    ASSERT_TRUE(WriteSongsWav(wav, {8, 12}, 2));
    const QStringList exec = ExecOf(Path(QStringLiteral("share/applications/sonvale.desktop")));
    ASSERT_FALSE(exec.isEmpty());

    QProcess recorder;
    StartRecorder(recorder, exec.first(), folders.environment(wav), folders,
                  exec.mid(1) + QStringList{QStringLiteral("-auto"), QStringLiteral("-time"),
                                            QStringLiteral("0.25"), QStringLiteral("-quit"),
                                            QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    ASSERT_TRUE(WaitForQuit(recorder, 90000)) << "the installed recorder did not quit by itself";
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(recorder.exitCode(), 0);

    const QString log = folders.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("\tSTART"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND "))) << log.toStdString();
    const QStringList songs = QDir(folders.path(QStringLiteral("music")))
                                  .entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
    ASSERT_EQ(songs.size(), 2) << songs.join(u' ').toStdString() << log.toStdString();
    EXPECT_NEAR(DurationOf(folders.path(QStringLiteral("music/")) + songs[0]), 8, 0.5);
    EXPECT_NEAR(DurationOf(folders.path(QStringLiteral("music/")) + songs[1]), 12, 0.5);
}

} // namespace
