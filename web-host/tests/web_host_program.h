#pragma once
// The real programs as a user starts them: one run, stopped by its pid when the object goes;
// as the test's own user or as a normal user (when the test runs as root: "nobody", with the
// test's temporary tree handed to it before every start).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <csignal>
#include <ftw.h>
#include <ostream>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace webhosttest {

inline QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Who a program runs as.
struct RunAs {
    const char *who = "root"; // "root" or "user"
    bool normalUser() const { return QLatin1String(who) == QLatin1String("user"); }
};
inline const RunAs kAsRoot{"root"}, kAsUser{"user"};
inline void PrintTo(const RunAs &as, std::ostream *os) {
    *os << as.who;
}

// Why this test cannot start a program as `as` (empty when it can): only root starts one as
// root.
inline QString CannotRunAs(const RunAs &as) {
    if (!as.normalUser() && ::geteuid() != 0) return QStringLiteral("the test does not run as root");
    if (as.normalUser() && ::geteuid() == 0 && !::getpwnam("nobody"))
        return QStringLiteral("no user nobody to run as");
    return {};
}

namespace detail {
inline uid_t g_uid = 0;
inline gid_t g_gid = 0;
inline int Chown(const char *path, const struct stat *, int, struct FTW *) {
    ::lchown(path, g_uid, g_gid);
    return 0;
}
} // namespace detail

class Program {
public:
    // errorFile: where the program's log (standard error) goes; empty: the test's own.
    // tree: the test's temporary tree (HOME, data, registry, pages), handed to the normal user.
    Program(const QString &name, const QStringList &args, const QProcessEnvironment &env,
            const QString &errorFile = {}, const RunAs &as = kAsRoot, const QString &tree = {}) {
        QString program = QStringLiteral(SONVALE_BIN_DIR "/") + name;
        QStringList argv = args;
        // Started as a user starts it: the engine switches this test process may carry stay here.
        QProcessEnvironment own = env;
        own.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        own.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        if (as.normalUser() && ::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (nobody && !tree.isEmpty()) {
                const QString runtime = tree + QStringLiteral("/runtime-user");
                QDir().mkpath(runtime);
                ::chmod(QFile::encodeName(runtime).constData(), 0700);
                own.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
                detail::g_uid = nobody->pw_uid;
                detail::g_gid = nobody->pw_gid;
                ::nftw(QFile::encodeName(tree).constData(), detail::Chown, 32, FTW_PHYS);
                argv.prepend(program);
                argv = QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                   QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                                   QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                       argv;
                program = QStringLiteral("setpriv");
            }
        }
        p_.setProgram(program);
        p_.setArguments(argv);
        p_.setProcessEnvironment(own);
        if (errorFile.isEmpty())
            p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        else
            p_.setStandardErrorFile(errorFile);
        p_.setStandardOutputFile(QProcess::nullDevice());
        p_.start();
        p_.waitForStarted(10000);
    }
    ~Program() { stop(); }
    bool finished(int ms) { return p_.state() == QProcess::NotRunning || p_.waitForFinished(ms); }
    int exitCode() const { return p_.exitCode(); }
    qint64 pid() const { return p_.processId(); }
    void stop() {
        if (p_.state() != QProcess::NotRunning) {
            ::kill(pid_t(p_.processId()), SIGTERM);
            if (!p_.waitForFinished(5000)) {
                ::kill(pid_t(p_.processId()), SIGKILL);
                p_.waitForFinished(5000);
            }
        }
    }

private:
    QProcess p_;
};

} // namespace webhosttest
