#pragma once
// A private X display (Xvfb) managed by openbox, for tests that work a real program's windows
// as a user does: keys and clicks go to a window through xdotool, its properties are read with
// xprop and its place with xwininfo.
// Xvfb and openbox are started by the test and stopped by their pids; Start() returns false
// with a reason when a tool is missing (the test then skips); a helper that is installed but
// does not come up in time also fails the test.
#include "tests/support/private_x_server.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <csignal>
#include <functional>

namespace testsupport {

class PrivateDesktop {
public:
    ~PrivateDesktop() { Stop(); }

    bool Start() {
        for (const char *tool : {"openbox", "xprop", "xdotool"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                return Fail(QLatin1String(tool) + QStringLiteral(" not found"));
        if (!x_.Start()) return Fail(x_.Error());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), x_.Display());
        wm_.setProcessEnvironment(env_);
        wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm_.start(QStandardPaths::findExecutable(QStringLiteral("openbox")),
                  {QStringLiteral("--sm-disable")});
        if (!wm_.waitForStarted(kPartStartMs)) return NotStarted(QStringLiteral("openbox did not start"));
        wmPid_ = wm_.processId();
        if (!WaitUntil(
                [&] {
                    return Tool(QStringLiteral("xprop"),
                                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains(QStringLiteral("window id"));
                },
                kPartStartMs))
            return NotStarted(QStringLiteral("openbox did not take the display"));
        return true;
    }

    void Stop() {
        if (wmPid_ > 0) {
            ::kill(pid_t(wmPid_), SIGTERM);
            if (!wm_.waitForFinished(5000)) ::kill(pid_t(wmPid_), SIGKILL);
            wm_.waitForFinished(5000);
            wmPid_ = 0;
        }
        x_.Stop();
    }

    QString Error() const { return error_; }
    QString Display() const { return x_.Display(); }
    // What a program on this display gets: the test's environment with DISPLAY and xcb.
    void AddTo(QProcessEnvironment &env) const {
        env.insert(QStringLiteral("DISPLAY"), x_.Display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    QString Tool(const QString &program, const QStringList &args) const {
        return RunTool(env_, program, args, 10000);
    }

    // The mapped windows of pid whose title is title, as xdotool's decimal ids.
    QStringList WindowsOf(qint64 pid, const QString &title) const {
        const QString out = Tool(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                                  QStringLiteral("^") + title + QStringLiteral("$")});
        return out.split(u'\n', Qt::SkipEmptyParts);
    }
    // Gives window the focus through the window manager and types keys (xdotool key names).
    bool Keys(const QString &window, const QStringList &keys) const {
        Tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        if (!WaitUntil(
                [&] {
                    return Tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed() ==
                           window;
                },
                10000))
            return false;
        for (const QString &k : keys)
            Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), k});
        return true;
    }
    // A real press and release of button (1 left, 3 right) at a point of the screen.
    void ClickAt(QPoint at, int button = 1) const {
        Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                         QString::number(at.x()), QString::number(at.y())});
        Tool(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(button)});
    }
    // Where window's own area lies on the screen (without the window manager's frame); invalid
    // when it is not there.
    QRect Geometry(const QString &window) const {
        const QString info = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        const auto value = [&](const char *name) {
            const auto m =
                QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name))).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        const int w = value("Width"), h = value("Height");
        if (w <= 0 || h <= 0) return {};
        return {value("Absolute upper-left X"), value("Absolute upper-left Y"), w, h};
    }
    QString Property(const QString &window, const QString &name) const {
        return Tool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name});
    }

    static bool WaitUntil(const std::function<bool()> &done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            QThread::msleep(100);
        }
        return true;
    }

private:
    bool Fail(const QString &why) {
        error_ = why;
        Stop();
        return false;
    }
    // Installed but not up in time: the test fails, naming the part, instead of skipping.
    bool NotStarted(const QString &why) {
        PartNotStarted(QStringLiteral("the private desktop did not start: ") + why);
        return Fail(why);
    }

    PrivateXServer x_;
    QProcess wm_;
    qint64 wmPid_ = 0;
    QProcessEnvironment env_;
    QString error_;
};

} // namespace testsupport
