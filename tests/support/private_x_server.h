#pragma once
// A private X server (Xvfb) for one test, with no window manager, so that windows stand
// exactly where the programs put them; stopped by its pid. The windows on it are read with
// xwininfo. Start() returns false with a reason when either is missing; the test then skips.
// An Xvfb that does not open its display in time fails the test (part_not_started.h).
#include "tests/support/part_not_started.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

struct XWindow {
    QString id, title;
    QRect geometry; // on the screen
    bool viewable = false;
};

// The standard output of a helper tool run in env, or "" when it does not end within ms.
inline QString RunTool(const QProcessEnvironment &env, const QString &program, const QStringList &args,
                       int ms) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PrivateXServer {
public:
    ~PrivateXServer() { Stop(); }

    bool Start(const QString &screen = QStringLiteral("1280x800x24")) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return Fail(QStringLiteral("Xvfb not found"));
        xwininfo_ = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
        if (xwininfo_.isEmpty()) return Fail(QStringLiteral("xwininfo not found"));
        for (int n = 90 + int(::getpid() % 400), tries = 0; tries < 50; ++n, ++tries) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) continue;
            process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process_.start(xvfb,
                           {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                            screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            // Without it the server resets whenever its last client leaves (a
                            // probe of ours), and a client that connects meanwhile is refused.
                            QStringLiteral("-noreset")});
            const QDeadlineTimer deadline(kPartStartMs);
            if (!process_.waitForStarted(int(deadline.remainingTime())))
                return NotStarted(QStringLiteral("Xvfb did not start"));
            pid_ = process_.processId();
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            while (process_.state() == QProcess::Running && !QFile::exists(socket) && !deadline.hasExpired())
                QThread::msleep(50);
            // Still starting when the limit ran out: not a display taken by another server.
            if (process_.state() == QProcess::Running && !QFile::exists(socket)) {
                Stop();
                return NotStarted(QStringLiteral("Xvfb did not open display :%1").arg(n));
            }
            if (process_.state() == QProcess::Running && QFile::exists(socket)) {
                display_ = QStringLiteral(":%1").arg(n);
                return true;
            }
            Stop();
        }
        return NotStarted(QStringLiteral("no free display for Xvfb"));
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_t(pid_), SIGTERM);
        process_.waitForFinished(5000);
        pid_ = 0;
    }

    QString Display() const { return display_; }
    QString Error() const { return error_; }

    // The top-level windows of the screen with their titles and places.
    QList<XWindow> Windows() const {
        QList<XWindow> out;
        static const QRegularExpression line(QString::fromLatin1(
            R"re(^\s+(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))re"));
        for (const QString &l : Run({QStringLiteral("-root"), QStringLiteral("-children")}).split(u'\n')) {
            const auto m = line.match(l);
            if (!m.hasMatch()) continue;
            XWindow w;
            w.id = m.captured(1);
            w.title = m.captured(2);
            w.geometry = QRect(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(3).toInt(),
                               m.captured(4).toInt());
            w.viewable = Run({QStringLiteral("-id"), w.id}).contains(QStringLiteral("IsViewable"));
            out << w;
        }
        return out;
    }

private:
    QString Run(const QStringList &args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        p.setProcessEnvironment(env);
        p.start(xwininfo_, args);
        if (!p.waitForFinished(10000)) return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    bool Fail(const QString &why) {
        error_ = why;
        Stop();
        return false;
    }
    bool NotStarted(const QString &why) {
        PartNotStarted(QStringLiteral("the private X server did not start: ") + why);
        return Fail(why);
    }

    QProcess process_;
    qint64 pid_ = 0;
    QString display_, xwininfo_, error_;
};

} // namespace testsupport
