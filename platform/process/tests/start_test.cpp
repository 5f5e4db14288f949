#include "platform/process/process.h"

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

namespace {

QString ReadAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Runs a script to its end and returns what it wrote to out.txt in dir.
QString RunScript(const QTemporaryDir &dir, const QString &script, const QStringList &values = {}) {
    proc::StartOptions opt;
    opt.workingFolder = dir.path();
    int code = -1;
    const proc::JobId id = proc::StartShellScript(script, values, opt, &code);
    EXPECT_EQ(code, proc::Started);
    EXPECT_TRUE(proc::WaitFor(id, 10000));
    return ReadAll(dir.filePath(QStringLiteral("out.txt")));
}

TEST(ProcessStart, ReportsTheExitStatus) {
    const proc::JobId id = proc::StartShellScript(QStringLiteral("exit 3"), {});
    ASSERT_NE(id, 0);
    ASSERT_TRUE(proc::WaitFor(id, 10000));
    EXPECT_EQ(proc::Status(id).state, proc::JobState::Exited);
    EXPECT_EQ(proc::Status(id).exitCode, 3);
}

TEST(ProcessStart, ReportsAKilledJobAsCrashed) {
    const proc::JobId id = proc::StartShellScript(QStringLiteral("kill -9 $$"), {});
    ASSERT_TRUE(proc::WaitFor(id, 10000));
    EXPECT_EQ(proc::Status(id).state, proc::JobState::Crashed);
    EXPECT_EQ(proc::Status(id).exitCode, 9);
}

TEST(ProcessStart, RunsInTheWorkingFolder) {
    QTemporaryDir dir;
    EXPECT_EQ(RunScript(dir, QStringLiteral("pwd -P > out.txt")).trimmed(),
              QFileInfo(dir.path()).canonicalFilePath());
}

TEST(ProcessStart, RunsBelowNormalPriorityWithoutTerminalInItsOwnSession) {
    QTemporaryDir dir;
    // Field 6 of /proc/self/stat is the session, 19 the nice value; a terminal-less stdin reads EOF.
    const QString out = RunScript(
        dir, QStringLiteral("set -- $(cut -d')' -f2 /proc/$$/stat); "
                            "[ \"$4\" = \"$$\" ] && echo own-session > out.txt; "
                            "echo \"nice ${17}\" >> out.txt; "
                            "if read x; then echo input >> out.txt; else echo no-input >> out.txt; fi"));
    const int expected = std::min(19, getpriority(PRIO_PROCESS, 0) + 5);
    EXPECT_EQ(out, QStringLiteral("own-session\nnice %1\nno-input\n").arg(expected));
}

TEST(ProcessStart, PassesValuesAsSeparateArgumentsUnchanged) {
    QTemporaryDir dir;
    const QStringList values{QStringLiteral("a \"b\" 'c'"),
                             QStringLiteral("$(id) `id` ; & |"),
                             QStringLiteral("-n"),
                             QStringLiteral("Ä ü €"),
                             QString(),
                             QStringLiteral("\\r\\n"),
                             QStringLiteral("x\ny")};
    const QString out =
        RunScript(dir, QStringLiteral("for v in \"$@\"; do printf '[%s]\\n' \"$v\"; done > out.txt"), values);
    QString expected;
    for (const QString &v : values) expected += QLatin1Char('[') + v + QStringLiteral("]\n");
    EXPECT_EQ(out, expected);
}

TEST(ProcessStart, AppendsOutputToTheOutputFile) {
    QTemporaryDir dir;
    proc::StartOptions opt;
    opt.workingFolder = dir.path();
    opt.stdoutFile = dir.filePath(QStringLiteral("log.txt"));
    for (const char *word : {"one", "two"}) {
        const proc::JobId id =
            proc::StartShellScript(QStringLiteral("echo $1; echo err >&2"), {QString::fromLatin1(word)}, opt);
        ASSERT_TRUE(proc::WaitFor(id, 10000));
    }
    EXPECT_EQ(ReadAll(opt.stdoutFile), QStringLiteral("one\nerr\ntwo\nerr\n"));
}

// A search path given for the job is its PATH; the rest of the environment is the caller's.
TEST(ProcessStart, RunsWithTheSearchPathGiven) {
    QTemporaryDir dir;
    proc::StartOptions opt;
    opt.workingFolder = dir.path();
    opt.stdoutFile = dir.filePath(QStringLiteral("log.txt"));
    opt.searchPath = dir.path() + QStringLiteral(":/usr/bin:/bin");
    qputenv("SONVALE_START_TEST", "kept");
    const proc::JobId id =
        proc::StartShellScript(QStringLiteral("echo \"$PATH\"; echo \"$SONVALE_START_TEST\""), {}, opt);
    ASSERT_TRUE(proc::WaitFor(id, 10000));
    qunsetenv("SONVALE_START_TEST");
    EXPECT_EQ(ReadAll(opt.stdoutFile), opt.searchPath + QStringLiteral("\nkept\n"));
}

// The program starts with no signal blocked and SIGPIPE at its default; the caller's own
// signal mask is as it was.
TEST(ProcessStart, StartsWithDefaultSignalsAndLeavesTheCallersMaskAlone) {
    QTemporaryDir dir;
    struct sigaction handler {
    }, oldUsr1{}, oldPipe{};
    handler.sa_handler = [](int) {};
    ASSERT_EQ(sigaction(SIGUSR1, &handler, &oldUsr1), 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &oldPipe), 0);
    sigset_t usr2, before, after;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &usr2, &before);

    proc::StartOptions opt;
    opt.workingFolder = dir.path();
    opt.stdoutFile = dir.filePath(QStringLiteral("status.txt"));
    const proc::JobId id =
        proc::Start(QStringLiteral("/bin/cat"), {QStringLiteral("/proc/self/status")}, opt);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(proc::WaitFor(id, 10000));
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    const bool usr2StillBlocked = sigismember(&after, SIGUSR2) == 1;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGUSR1, &oldUsr1, nullptr);
    sigaction(SIGPIPE, &oldPipe, nullptr);

    EXPECT_TRUE(usr2StillBlocked);
    const QString status = ReadAll(opt.stdoutFile);
    const auto mask = [&](const char *field) {
        for (const QString &line : status.split(u'\n'))
            if (line.startsWith(QLatin1String(field)))
                return line.section(u'\t', 1).trimmed().toULongLong(nullptr, 16);
        ADD_FAILURE() << field << " missing in " << status.toStdString();
        return ~0ULL;
    };
    const auto bit = [](int sig) { return 1ULL << (sig - 1); };
    EXPECT_EQ(mask("SigBlk:"), 0ULL);
    EXPECT_EQ(mask("SigIgn:") & bit(SIGPIPE), 0ULL);
}

struct LaunchFailure {
    const char *name;
    QString program;
    QString folder;
    int code;
};

TEST(ProcessStart, ReportsLaunchFailuresWithShellCodes) {
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    QFile(plain).open(QIODevice::WriteOnly);
    const QString garbage = dir.filePath(QStringLiteral("garbage"));
    {
        QFile f(garbage);
        f.open(QIODevice::WriteOnly);
        f.write("\x7f"
                "ELF garbage");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    const LaunchFailure cases[] = {
        {"missing program", QStringLiteral("sonvale-no-such-program"), {}, proc::FileNotFound},
        {"missing file", dir.filePath(QStringLiteral("prog")), {}, proc::FileNotFound},
        {"missing path", dir.filePath(QStringLiteral("nope/prog")), {}, proc::PathNotFound},
        {"not executable", plain, {}, proc::AccessDenied},
        {"bad format", garbage, {}, proc::BadExeFormat},
        {"missing folder", QStringLiteral("/bin/true"), dir.filePath(QStringLiteral("gone")),
         proc::PathNotFound},
    };
    for (const LaunchFailure &c : cases) {
        proc::StartOptions opt;
        opt.workingFolder = c.folder;
        int code = -1;
        EXPECT_EQ(proc::Start(c.program, {}, opt, &code), 0) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

TEST(ProcessStart, FindsProgramsInPath) {
    int code = -1;
    const proc::JobId id = proc::Start(QStringLiteral("true"), {}, {}, &code);
    EXPECT_EQ(code, proc::Started);
    ASSERT_TRUE(proc::WaitFor(id, 10000));
    EXPECT_EQ(proc::Status(id).exitCode, 0);
}

} // namespace
