// The real recorder on an X display with a notification area: the small control window of the
// chosen design appears, the tray icon registers, and "Quit" from the tray menu ends the
// program in order. The display (Xvfb), the session bus and the notification area are started
// here and stopped by their pids; the test skips when one of them cannot start.
#include "recorder/ui/tests/end_to_end/run_support.h"
#include "tests/support/part_not_started.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// A helper program of the test, stopped by its pid.
class Helper {
public:
    ~Helper() { Stop(); }
    // Starts it and waits for its first line of output (read into *line), however long a busy
    // machine takes. False when it cannot run here (not installed, or it ends without a word,
    // as the notification area does without the GLib bindings); one that is still starting
    // when the generous limit runs out has failed the test as well.
    bool Start(const QString &program, const QStringList &args, const QProcessEnvironment &env,
               QByteArray *line) {
        // The system's own programs first (its python3 carries the GLib bindings).
        QString exe = QStandardPaths::findExecutable(program, {QStringLiteral("/usr/bin")});
        if (exe.isEmpty()) exe = QStandardPaths::findExecutable(program);
        if (exe.isEmpty()) return false;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(exe, args);
        if (!process.waitForStarted(testsupport::kPartStartMs)) {
            testsupport::PartNotStarted(program + QStringLiteral(" did not start"));
            return false;
        }
        pid = process.processId();
        if (line) {
            *line = ReadLine(testsupport::kPartStartMs);
            if (line->isEmpty()) {
                if (process.state() == QProcess::Running)
                    testsupport::PartNotStarted(program + QStringLiteral(" said nothing in time"));
                return false;
            }
        }
        return true;
    }
    QByteArray ReadLine(int ms) {
        QElapsedTimer t;
        t.start();
        while (!process.canReadLine() && t.elapsed() < ms && process.state() == QProcess::Running)
            process.waitForReadyRead(100);
        return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
    }
    // The next line that starts with prefix, within ms.
    QByteArray WaitFor(const QByteArray &prefix, int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QByteArray line = ReadLine(int(ms - t.elapsed()));
            if (line.startsWith(prefix)) return line;
        }
        return {};
    }
    void Stop() {
        if (pid > 0) {
            ::kill(pid_t(pid), SIGTERM);
            if (!process.waitForFinished(5000)) ::kill(pid_t(pid), SIGKILL);
            process.waitForFinished(5000);
            pid = 0;
        }
    }
    QProcess process;
    qint64 pid = 0;
};

class TrayRun : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.valid());
        env = run.environment(Path(QStringLiteral("songs.wav")));

        QByteArray line;
        if (!display.Start(QStringLiteral("Xvfb"),
                           {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1280x800x24"), QStringLiteral("-noreset")},
                           env, &line))
            GTEST_SKIP() << "Xvfb could not start";
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(line));
        if (!bus.Start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")},
                       env, &line))
            GTEST_SKIP() << "no session bus";
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(line));
        if (!tray.Start(QStringLiteral("python3"),
                        {QStringLiteral(SONVALE_SOURCE_DIR "/tests/support/status_notifier_host.py")}, env,
                        &line) ||
            line != "READY")
            GTEST_SKIP() << "no notification area (python3 with gi)";

        QProcess sox;
        sox.start(QStringLiteral("sox"),
                  {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                   QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"),
                   Path(QStringLiteral("songs.wav")), QStringLiteral("synth"), QStringLiteral("20"),
                   QStringLiteral("sine"), QStringLiteral("440")});
        if (!sox.waitForFinished(30000) || sox.exitCode() != 0) GTEST_SKIP() << "sox could not make the WAV";
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        run.writeUserIni({{"QuickButtons", "Visible", QStringLiteral("1")},
                          {"QuickButtons", "OldView", QString::number(GetParam())}});
    }

    QString Path(const QString &sub) const { return run.path(sub); }

    // The X windows of the display, one a line, with their sizes.
    QString Windows() {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    e2e::RunFolders run;
    QProcessEnvironment env;
    Helper display, bus, tray;
};

TEST_P(TrayRun, TheSmallWindowAppearsAndQuitFromTheTrayMenuEndsTheProgram) {
    Helper recorder;
    ASSERT_TRUE(recorder.Start(QStringLiteral(SONVALE_RECORDER), {QStringLiteral("-dontask")}, env, nullptr));
    ASSERT_FALSE(tray.WaitFor("ITEM", 30000).isEmpty()) << "the tray icon did not register";

    // The bar is 421 x 26 pixels, the cover window 106 x 107.
    const QString size = GetParam() ? QStringLiteral(" 421x26+") : QStringLiteral(" 106x107+");
    QElapsedTimer t;
    t.start();
    while (!Windows().contains(size) && t.elapsed() < 15000) QThread::msleep(200);
    EXPECT_TRUE(Windows().contains(size)) << Windows().toStdString();

    tray.process.write("click Quit\n");
    EXPECT_TRUE(tray.WaitFor("CLICKED", 10000).startsWith("CLICKED"));
    const bool ended = recorder.process.waitForFinished(30000);
    ASSERT_TRUE(ended) << "the recorder did not end";
    recorder.pid = 0;
    EXPECT_EQ(recorder.process.exitCode(), 0);
    const QString log = run.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("\tSTART"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND "))) << log.toStdString();
    const QString ini = run.userIni();
    EXPECT_EQ(ini::GetString(ini, QStringLiteral("QuickButtons"), QStringLiteral("Visible"), QString()),
              QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Designs, TrayRun, ::testing::Values(0, 1),
                         [](const auto &p) { return p.param ? "QuickButtonBar" : "CoverWindow"; });

} // namespace
