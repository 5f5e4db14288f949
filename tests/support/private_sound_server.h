#pragma once
// A sound server of the test's own: pulseaudio with one null output ("testsink", whose
// monitor "testsink.monitor" is a capture source) and the stream-restore database, on a
// socket in a temporary folder, with its own home and runtime folders. Started by the test,
// stopped by its process; Start() is false (the test skips) where pulseaudio is not installed.
// One that is installed but does not answer in time fails the test (part_not_started.h).
#include "tests/support/part_not_started.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace testing_support {

class PrivateSoundServer {
public:
    ~PrivateSoundServer() { Stop(); }

    bool Start() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() || !dir_.isValid()) return Fail(QStringLiteral("pulseaudio is not installed"));
        for (const char *sub : {"home", "runtime", "config"})
            QDir().mkpath(dir_.filePath(QLatin1String(sub)));
        QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile script(dir_.filePath(QStringLiteral("server.pa")));
        if (!script.open(QIODevice::WriteOnly)) return Fail(QStringLiteral("cannot write the server script"));
        script.write("load-module module-null-sink sink_name=testsink\n"
                     "load-module module-stream-restore\n"
                     "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                     Socket().toUtf8() + "\n");
        script.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(program,
                      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--system=no"),
                       QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                       QStringLiteral("--log-target=stderr"), QStringLiteral("-F"), script.fileName()});
        const QDeadlineTimer deadline(testsupport::kPartStartMs);
        if (!server_.waitForStarted(int(deadline.remainingTime())))
            return NotStarted(QStringLiteral("pulseaudio did not start"));
        while (server_.state() == QProcess::Running && !deadline.hasExpired()) {
            if (Pactl({QStringLiteral("info")}).contains(QStringLiteral("Server Name"))) return true;
            QThread::msleep(50);
        }
        const QString log = QString::fromLocal8Bit(server_.readAll());
        Stop();
        return NotStarted(QStringLiteral("pulseaudio does not answer: ") + log.right(400));
    }
    void Stop() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(3000)) {
            server_.kill();
            server_.waitForFinished(3000);
        }
    }

    QString Socket() const { return dir_.filePath(QStringLiteral("native")); }
    // The value of PULSE_SERVER that reaches this server.
    QByteArray Address() const { return "unix:" + Socket().toUtf8(); }
    QString Why() const { return why_; }

    // Runs pactl against this server; its output.
    QString Pactl(const QStringList &args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(Address()));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("pactl"), args);
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(1000);
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The raw volumes of each channel of a source ("65536 65536").
    QList<int> SourceVolumes(const QString &source) const {
        return Volumes(QStringLiteral("get-source-volume"), source);
    }
    QList<int> SinkVolumes(const QString &sink) const {
        return Volumes(QStringLiteral("get-sink-volume"), sink);
    }
    bool SourceMuted(const QString &source) const {
        return Pactl({QStringLiteral("get-source-mute"), source}).contains(QStringLiteral("yes"));
    }

private:
    bool Fail(const QString &why) {
        why_ = why;
        return false;
    }
    bool NotStarted(const QString &why) {
        testsupport::PartNotStarted(QStringLiteral("the private sound server did not start: ") + why);
        return Fail(why);
    }
    QList<int> Volumes(const QString &command, const QString &name) const {
        // "Volume: front-left: 32768 /  50% / -18.06 dB,   front-right: ..."
        QList<int> out;
        const QStringList parts = Pactl({command, name}).split(u':');
        for (int i = 2; i < parts.size(); ++i) {
            bool ok = false;
            const int v = parts[i].section(u'/', 0, 0).trimmed().toInt(&ok);
            if (ok) out << v;
        }
        return out;
    }

    QTemporaryDir dir_;
    QProcess server_;
    QString why_;
};

} // namespace testing_support
