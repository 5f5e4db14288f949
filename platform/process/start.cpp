// Starting a child: everything the child needs is prepared before fork, so the child only
// makes plain system calls until exec; an exec failure comes back through a close-on-exec pipe.
#include "platform/process/job_table.h"
#include "platform/process/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace proc {
namespace {

// One step below the caller's own priority, as the below-normal class is to normal.
constexpr int kBelowNormalStep = 5;

int CodeOfErrno(int e) {
    switch (e) {
    case ENOENT:
        return FileNotFound;
    case ENOTDIR:
        return PathNotFound;
    case EACCES:
    case EPERM:
        return AccessDenied;
    case ENOEXEC:
        return BadExeFormat;
    default:
        return OutOfResources;
    }
}

QString ResolveProgram(const QString &program) {
    if (program.isEmpty()) return {};
    if (program.contains(QLatin1Char('/'))) return QFileInfo(program).absoluteFilePath();
    return QStandardPaths::findExecutable(program);
}

int Fail(int *code, int value) {
    if (code) *code = value;
    return 0;
}

// What the child does between its start and exec: plain system calls on what was prepared.
struct ChildSetup {
    const char *path = nullptr;
    char **argv = nullptr;
    const char *folder = nullptr;
    char **env = nullptr;
    int in = -1, out = -1, errorPipe = -1;
    bool belowNormal = false;
    int nice = 0;
};

int ChildMain(void *arg) {
    const ChildSetup &c = *static_cast<const ChildSetup *>(arg);
    // The child shares the parent's memory until exec: no handler of the parent may run in it.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) == 0 && (now.sa_handler != SIG_IGN || sig == SIGPIPE) &&
            now.sa_handler != SIG_DFL)
            ::sigaction(sig, &dfl, nullptr);
    }
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (c.belowNormal) ::setpriority(PRIO_PROCESS, 0, c.nice > 19 ? 19 : c.nice);
    ::dup2(c.in, 0);
    ::dup2(c.out, 1);
    ::dup2(c.out, 2);
    ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    int e = 0;
    if (::chdir(c.folder) < 0)
        e = errno == ENOENT ? ENOTDIR : errno;
    else {
        ::execve(c.path, c.argv, c.env ? c.env : environ);
        e = errno;
    }
    [[maybe_unused]] ssize_t w = ::write(c.errorPipe, &e, sizeof e);
    ::_exit(127);
}

// Starts the child without copying the parent's page tables (a recorder of some size would
// pay for that at every song): the child runs on a stack of its own in the parent's memory,
// and the parent waits until it has called exec or ended. Signals stay blocked meanwhile.
pid_t Spawn(ChildSetup &child) {
    constexpr std::size_t kStackBytes = 64 * 1024;
    std::vector<char> stack(kStackBytes);
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t pid =
        ::clone(ChildMain, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, &child);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return pid;
}

} // namespace

JobId Start(const QString &program, const QStringList &args, const StartOptions &opt, int *code) {
    const QString path = ResolveProgram(program);
    if (program.contains(QLatin1Char('/')) && !QFileInfo(path).absoluteDir().exists())
        return Fail(code, PathNotFound);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return Fail(code, FileNotFound);
    if (!QFileInfo(path).isExecutable()) return Fail(code, AccessDenied);
    const QString folder =
        opt.workingFolder.isEmpty() ? QCoreApplication::applicationDirPath() : opt.workingFolder;
    if (!QFileInfo(folder).isDir()) return Fail(code, PathNotFound);

    const QByteArray pathBytes = QFile::encodeName(path);
    const QByteArray folderBytes = QFile::encodeName(folder);
    std::vector<QByteArray> argBytes;
    argBytes.push_back(QFile::encodeName(program));
    for (const QString &a : args) argBytes.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &a : argBytes) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The caller's environment, with PATH replaced when the job is to search elsewhere.
    std::vector<QByteArray> envBytes;
    std::vector<char *> envp;
    if (!opt.searchPath.isEmpty()) {
        for (char **e = environ; *e; ++e)
            if (std::strncmp(*e, "PATH=", 5) != 0) envBytes.emplace_back(*e);
        envBytes.push_back("PATH=" + QFile::encodeName(opt.searchPath));
        for (QByteArray &e : envBytes) envp.push_back(e.data());
        envp.push_back(nullptr);
    }

    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // An output file that cannot be opened does not stop the job; its output is then lost.
    int out = opt.stdoutFile.isEmpty() ? -1
                                       : ::open(QFile::encodeName(opt.stdoutFile).constData(),
                                                O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out < 0) out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    int errPipe[2] = {-1, -1};
    if (in < 0 || out < 0 || ::pipe2(errPipe, O_CLOEXEC) < 0) {
        for (int fd : {in, out})
            if (fd >= 0) ::close(fd);
        return Fail(code, OutOfResources);
    }
    ChildSetup child;
    child.path = pathBytes.constData();
    child.argv = argv.data();
    child.folder = folderBytes.constData();
    child.env = envp.empty() ? nullptr : envp.data();
    child.in = in;
    child.out = out;
    child.errorPipe = errPipe[1];
    child.belowNormal = opt.belowNormalPriority;
    child.nice = opt.belowNormalPriority ? ::getpriority(PRIO_PROCESS, 0) + kBelowNormalStep : 0;
    const pid_t pid = Spawn(child);
    ::close(in);
    ::close(out);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(errPipe[0]);
        return Fail(code, OutOfResources);
    }
    int childErrno = 0;
    ssize_t got;
    do {
        got = ::read(errPipe[0], &childErrno, sizeof childErrno);
    } while (got < 0 && errno == EINTR);
    ::close(errPipe[0]);
    const JobId id = detail::AddJob(pid); // reaps the child also when exec failed
    if (got == static_cast<ssize_t>(sizeof childErrno)) {
        WaitFor(id, 1000);
        return Fail(code, CodeOfErrno(childErrno));
    }
    if (code) *code = Started;
    return id;
}

JobId StartShellScript(const QString &script, const QStringList &values, const StartOptions &opt, int *code) {
    QStringList args{QStringLiteral("-c"), script, QStringLiteral("sonvale-job")};
    args += values;
    return Start(QStringLiteral("/bin/sh"), args, opt, code);
}

} // namespace proc
