// Each program of the suite started as a user starts it, with nothing set in the environment
// but a temporary HOME tree and a private session bus (as root here, the tests' user): it is
// still running some seconds later (its web engine started without its sandbox), and a
// signal ends it through its normal shutdown with status 0.
#include "tests/support/private_bus.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

struct ProgramCase {
    const char *what;
    const char *program;
    bool pagesFolder; // started on a folder of pages
    int signal;
};

class SuiteProgram : public ::testing::TestWithParam<ProgramCase> {};

INSTANTIATE_TEST_SUITE_P(Each, SuiteProgram,
                         ::testing::Values(ProgramCase{"sonvale", "sonvale", false, SIGTERM},
                                           ProgramCase{"dovrane", "dovrane", false, SIGTERM},
                                           ProgramCase{"dovrane_hup", "dovrane", false, SIGHUP},
                                           ProgramCase{"pellisto", "pellisto", true, SIGTERM},
                                           ProgramCase{"quibbet", "quibbet", true, SIGINT}),
                         [](const auto &p) { return std::string(p.param.what); });

// A temporary HOME tree with a page folder, the program's environment and its arguments.
struct ProgramRun {
    QTemporaryDir root;
    QProcessEnvironment env;
    QStringList args;
};

bool Prepare(const ProgramCase &c, const testsupport::PrivateBus &bus, ProgramRun &run) {
    if (!run.root.isValid()) return false;
    const QTemporaryDir &root = run.root;
    for (const char *sub : {"home", "config", "data", "cache", "runtime", "pages"})
        if (!QDir().mkpath(root.filePath(QLatin1String(sub)))) return false;
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile page(root.filePath(QStringLiteral("pages/index.htm")));
    if (!page.open(QIODevice::WriteOnly)) return false;
    page.write("<html><head><title>Pages</title></head><body><p>Here.</p></body></html>\n");
    page.close();

    QProcessEnvironment env = bus.environment();
    for (const char *name : {"TMPDIR", "SONVALE_CAPTURE_FILE", "SONVALE_DESKTOP", "SONVALE_MESSAGE_LOG",
                             "QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS", "DISPLAY"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.env = env;
    if (c.pagesFolder) run.args << root.filePath(QStringLiteral("pages"));
    if (QLatin1String(c.program) == u"sonvale") run.args << QStringLiteral("-dontask");
    return true;
}

void Start(QProcess &program, const ProgramCase &c, const ProgramRun &run) {
    program.setProcessEnvironment(run.env);
    program.setWorkingDirectory(run.root.filePath(QStringLiteral("home")));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(QStringLiteral(SONVALE_BIN_DIR "/") + QLatin1String(c.program), run.args);
}

// Signals the program and expects it to end through its normal shutdown.
void SignalAndExpectNormalEnd(QProcess &program, const ProgramCase &c) {
    ASSERT_EQ(::kill(pid_t(program.processId()), c.signal), 0);
    const bool ended = program.waitForFinished(60000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << c.program << " did not end on the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// The process catches the signal (its handler is in place), as /proc tells.
bool Catches(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

TEST_P(SuiteProgram, StartsAndASignalEndsItNormally) {
    const ProgramCase c = GetParam();
    testsupport::PrivateBus bus;
    QString why;
    if (!bus.start(&why)) GTEST_SKIP() << "no private session bus: " << why.toStdString();
    ProgramRun run;
    ASSERT_TRUE(Prepare(c, bus, run));
    QProcess program;
    Start(program, c, run);
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(8000))
        << c.program << " ended by itself with status " << program.exitCode();
    if (program.state() == QProcess::NotRunning) return;
    SignalAndExpectNormalEnd(program, c);
}

// However early in its start the signal comes (its windows not built, its pages not loaded),
// it waits for the program to be ready and ends it the same way.
TEST_P(SuiteProgram, ASignalInTheMiddleOfItsStartEndsItNormally) {
    const ProgramCase c = GetParam();
    testsupport::PrivateBus bus;
    QString why;
    if (!bus.start(&why)) GTEST_SKIP() << "no private session bus: " << why.toStdString();
    ProgramRun run;
    ASSERT_TRUE(Prepare(c, bus, run));
    QProcess program;
    Start(program, c, run);
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();
    QElapsedTimer waited;
    waited.start();
    while (!Catches(pid, c.signal) && program.state() == QProcess::Running && waited.elapsed() < 60000)
        QThread::usleep(500);
    ASSERT_TRUE(Catches(pid, c.signal)) << c.program << " does not catch the signal";
    SignalAndExpectNormalEnd(program, c);
}

} // namespace
