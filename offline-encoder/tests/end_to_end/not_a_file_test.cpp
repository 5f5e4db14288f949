// The offline encoder opens only regular files: a FIFO, a folder and a device named *.wav get
// an ERROR naming each and are left alone, the WAVs beside them are encoded, and the logs it
// makes are for the user alone. The real program, on a display managed by openbox, ends on one
// SIGTERM through its normal shutdown while its job encodes.
#include "offline-encoder/frm_main.h"
#include "platform/ini/ini.h"
#include "probe.h"
#include "tests/support/private_desktop.h"
#include "tests/support/tone_wav.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

mode_t ModeOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Should a reader wait on the FIFO, a writer opens it after a while, so that a fault shows
// as a failure instead of a hang.
class FifoRelease {
public:
    explicit FifoRelease(const QString &fifo) : path_(QFile::encodeName(fifo)) {
        thread_ = std::thread([this] {
            for (int i = 0; i < 600 && !done_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            while (!done_) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    released_ = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~FifoRelease() {
        done_ = true;
        thread_.join();
    }
    bool Released() const { return released_; }

private:
    QByteArray path_;
    std::atomic<bool> done_{false}, released_{false};
    std::thread thread_;
};

class NotAFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char *sub :
             {"home", "config/Sonvale", "data", "cache", "tmp", "runtime", "music", "temp", "wavs"})
            QDir().mkpath(path(QLatin1String(sub)));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString ini = path(QStringLiteral("config/Sonvale/Sonvale.ini"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/Sonvale.ini"), ini));
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(ini::WriteString(ini, QStringLiteral("General"), QStringLiteral("Language"),
                                     QStringLiteral("english")));
        // The log folder does not exist yet: the program makes it.
        const std::pair<const char *, QString> options[] = {
            {"TempPath", path(QStringLiteral("temp"))},       {"MusicPath", path(QStringLiteral("music"))},
            {"LogFilePath", path(QStringLiteral("log/new"))}, {"Encoder", QStringLiteral("1")},
            {"UseMusicSubfolder", QStringLiteral("0")},       {"DelTemp", QStringLiteral("1")},
        };
        for (const auto &[key, value] : options)
            ASSERT_TRUE(ini::WriteString(ini, QStringLiteral("Options"), QLatin1String(key), value));
        const std::pair<const char *, QString> env[] = {
            {"HOME", path(QStringLiteral("home"))},
            {"XDG_CONFIG_HOME", path(QStringLiteral("config"))},
            {"XDG_DATA_HOME", path(QStringLiteral("data"))},
            {"XDG_CACHE_HOME", path(QStringLiteral("cache"))},
            {"TMPDIR", path(QStringLiteral("tmp"))},
            {"XDG_RUNTIME_DIR", path(QStringLiteral("runtime"))},
        };
        for (const auto &[name, value] : env) {
            saved.append({name, qgetenv(name)});
            qputenv(name, QFile::encodeName(value));
        }
        saved.append({"PATH", qgetenv("PATH")});

        song = path(QStringLiteral("wavs/Artist - Song.wav"));
        QFile f(song);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testwav::ToneWav(1.5, {}));
        f.close();
        fifo = path(QStringLiteral("wavs/x.wav"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        folder = path(QStringLiteral("wavs/d.wav"));
        ASSERT_TRUE(QDir().mkpath(folder));
        device = path(QStringLiteral("wavs/dev.wav"));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    }
    void TearDown() override {
        for (const auto &[name, value] : saved) qputenv(name, value);
    }
    QString path(const QString &sub) const { return root.filePath(sub); }
    QString log() const {
        QString text;
        const QDir logs(path(QStringLiteral("log/new")));
        for (const QString &f : logs.entryList({QStringLiteral("????????.log")}, QDir::Files)) {
            QFile l(logs.filePath(f));
            if (l.open(QIODevice::ReadOnly)) text += QString::fromUtf8(l.readAll());
        }
        return text;
    }
    // The job scripts in the temporary folders.
    QStringList JobFiles() const {
        QStringList out;
        QDirIterator it(path(QStringLiteral("tmp")), {QStringLiteral("*.sh")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next();
        return out;
    }
    // An encoder on the PATH in place of lame.
    void fakeLame(const QByteArray &script) {
        const QString bin = path(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile f(bin + QStringLiteral("/lame"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script);
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    }

    QTemporaryDir root;
    QList<std::pair<const char *, QByteArray>> saved;
    QString song, fifo, folder, device;
};

TEST_F(NotAFile, OnlyRegularFilesAreOpenedAndTheOthersAreNamedInTheLog) {
    if (!dovtest::HaveProgram("lame") || !dovtest::HaveProgram("ffprobe"))
        GTEST_SKIP() << "lame or ffprobe missing";
    FifoRelease release(fifo);
    auto *window = new dov::frmMain(QStringLiteral(SONVALE_BIN_DIR), {fifo, folder, device, song});
    window->Load();
    ASSERT_FALSE(window->EndedEarly());
    window->cmdStart->click();
    ASSERT_EQ(window->Encoder().Jobs().size(), 1);
    const proc::JobId job = window->Encoder().Jobs()[0].job;
    for (int i = 0; i < 1200 && proc::Status(job).state == proc::JobState::Running; ++i) QTest::qWait(100);
    QTest::qWait(300); // the job's end is handled
    window->cmdStop->click();
    QTest::qWait(10);
    EXPECT_FALSE(release.Released()) << "the window waited on the FIFO";

    const QString text = log();
    const struct {
        QString file;
        const char *what;
    } refused[] = {{fifo, "a FIFO"}, {folder, "a folder"}, {device, "a device"}};
    for (const auto &r : refused) {
        EXPECT_TRUE(text.contains(QStringLiteral("\tERROR\t")) &&
                    text.contains(QStringLiteral("it is %1\t%2").arg(QLatin1String(r.what), r.file)))
            << r.file.toStdString() << "\n"
            << text.toStdString();
        EXPECT_TRUE(QFileInfo(r.file).exists()) << r.file.toStdString();
    }
    EXPECT_EQ(text.count(QStringLiteral("\tERROR\t")), 3) << text.toStdString();
    EXPECT_NEAR(dovtest::Probe(path(QStringLiteral("music/Artist - Song.mp3"))).seconds, 1.5, 0.1);
    EXPECT_FALSE(QFileInfo::exists(song));

    // The logs tell what the user recorded: the folder and files the program made are its own.
    EXPECT_EQ(ModeOf(path(QStringLiteral("log/new"))), mode_t(0700));
    const QDir logs(path(QStringLiteral("log/new")));
    const QStringList files = logs.entryList({QStringLiteral("*.log")}, QDir::Files);
    EXPECT_TRUE(files.contains(QStringLiteral("encode.log"))) << files.join(u' ').toStdString();
    for (const QString &f : files) EXPECT_EQ(ModeOf(logs.filePath(f)), mode_t(0600)) << f.toStdString();
}

// The real program: Start (Enter) runs a job whose encoder takes long, then one SIGTERM ends the
// program through its shutdown, which removes the job's file (the job stops after its song).
TEST_F(NotAFile, OneSignalEndsTheProgramWhileItsJobRuns) {
    testsupport::PrivateDesktop desktop;
    if (!desktop.Start()) GTEST_SKIP() << desktop.Error().toStdString();
    fakeLame("echo $$ >\"$TMPDIR/encoder.pid.new\"; mv \"$TMPDIR/encoder.pid.new\" \"$TMPDIR/encoder.pid\"\n"
             "exec sleep 300\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    desktop.AddTo(env);
    QProcess dovrane;
    dovrane.setProcessEnvironment(env);
    dovrane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    dovrane.start(QStringLiteral(SONVALE_DOVRANE), {fifo, song});
    ASSERT_TRUE(dovrane.waitForStarted(10000));
    FifoRelease release(fifo);
    QString window;
    ASSERT_TRUE(testsupport::PrivateDesktop::WaitUntil(
                    [&] {
                        window = desktop.WindowsOf(dovrane.processId(), QStringLiteral("Dovrane")).value(0);
                        return !window.isEmpty() || dovrane.state() != QProcess::Running;
                    },
                    60000) &&
                !window.isEmpty())
        << "the window did not appear";
    ASSERT_TRUE(desktop.Keys(window, {QStringLiteral("Return")}));
    const QString pidFile = path(QStringLiteral("tmp/encoder.pid"));
    ASSERT_TRUE(testsupport::PrivateDesktop::WaitUntil(
        [&] { return QFileInfo::exists(pidFile) || dovrane.state() != QProcess::Running; }, 60000))
        << "the job did not start";
    QFile pidText(pidFile);
    const qint64 encoderPid =
        pidText.open(QIODevice::ReadOnly) ? pidText.readAll().trimmed().toLongLong() : 0;
    ASSERT_GT(encoderPid, 0);
    EXPECT_TRUE(log().contains(QStringLiteral("it is a FIFO\t") + fifo)) << log().toStdString();
    EXPECT_EQ(JobFiles().size(), 1) << JobFiles().join(u' ').toStdString();

    ASSERT_EQ(dovrane.state(), QProcess::Running);
    ::kill(pid_t(dovrane.processId()), SIGTERM);
    const bool ended = dovrane.waitForFinished(30000);
    ::kill(pid_t(encoderPid), SIGKILL); // the stand-in encoder would sleep on
    if (!ended) {
        dovrane.kill();
        dovrane.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "one SIGTERM did not end the program";
    EXPECT_EQ(dovrane.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(dovrane.exitCode(), 0);
    EXPECT_TRUE(JobFiles().isEmpty()) << "the shutdown did not remove the job's file";
    EXPECT_TRUE(QFileInfo::exists(song)) << "the WAV whose encoder was stopped is kept";
    EXPECT_FALSE(release.Released()) << "the program waited on the FIFO";
}

} // namespace
