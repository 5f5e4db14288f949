#pragma once
// The real programs as a user starts them: one run, stopped by its pid when the object goes.
#include <QFile>
#include <QProcess>
#include <QString>

#include <csignal>
#include <sys/types.h>

namespace webhosttest {

inline QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Program {
public:
    // errorFile: where the program's log (standard error) goes; empty: the test's own.
    Program(const QString &name, const QStringList &args, const QProcessEnvironment &env,
            const QString &errorFile = {}) {
        p_.setProgram(QStringLiteral(SONVALE_BIN_DIR "/") + name);
        p_.setArguments(args);
        // Started as a user starts it: the engine switches this test process may carry stay here.
        QProcessEnvironment own = env;
        own.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
        own.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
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
