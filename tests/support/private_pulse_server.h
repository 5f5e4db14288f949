#pragma once
// A private sound server for one test: pulseaudio with a null sink and the stream-restore
// database, its own home and runtime folders, reached through its own socket (PULSE_SERVER
// is set while it runs). Stopped by its pid. Start() returns false with a reason when the
// server cannot start; the test then skips.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace testsupport {

class PrivatePulseServer {
public:
    ~PrivatePulseServer() { Stop(); }

    bool Start() {
        if (!dir_.isValid()) return Fail(QStringLiteral("no temporary folder"));
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) return Fail(QStringLiteral("pulseaudio not found"));
        for (const char *sub : {"home", "config", "runtime"})
            QDir().mkpath(dir_.filePath(QLatin1String(sub)));
        QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        socket_ = dir_.filePath(QStringLiteral("native"));
        QFile script(dir_.filePath(QStringLiteral("server.pa")));
        if (!script.open(QIODevice::WriteOnly)) return Fail(QStringLiteral("cannot write the server script"));
        script.write("load-module module-null-sink\n"
                     "load-module module-stream-restore\n"
                     "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                     socket_.toLocal8Bit() + "\n");
        script.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
        env.remove(QStringLiteral("PULSE_SERVER"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(dir_.filePath(QStringLiteral("server.log")));
        process_.start(program,
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("-F"), script.fileName()});
        if (!process_.waitForStarted(10000)) return Fail(QStringLiteral("pulseaudio did not start"));
        pid_ = process_.processId();
        for (int i = 0; i < 200 && !QFile::exists(socket_); ++i) {
            if (process_.state() != QProcess::Running)
                return Fail(QStringLiteral("pulseaudio ended at once"));
            QThread::msleep(50);
        }
        if (!QFile::exists(socket_)) return Fail(QStringLiteral("pulseaudio did not listen"));
        previous_ = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:" + socket_.toLocal8Bit());
        return true;
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_t(pid_), SIGTERM);
        if (!process_.waitForFinished(5000)) ::kill(pid_t(pid_), SIGKILL), process_.waitForFinished(5000);
        pid_ = 0;
        if (previous_.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", previous_);
    }

    QString Error() const { return error_; }

private:
    bool Fail(const QString &why) {
        error_ = why;
        Stop();
        return false;
    }

    QTemporaryDir dir_;
    QProcess process_;
    qint64 pid_ = 0;
    QString socket_, error_;
    QByteArray previous_;
};

} // namespace testsupport
