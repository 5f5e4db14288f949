#pragma once
// A private X display managed by a plain window manager (openbox) with a session bus, for
// runs of the real programs: real key presses and clicks (xdotool, through the X server's test
// extension), the window manager's frames and client list, and screenshots (xwd) of what a
// test looked at. Every helper is started here and stopped by its pid; Start() says why it
// could not start, and the test then skips.
#include "tests/support/private_x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <functional>

namespace e2e {

// A helper program of the test, stopped by its pid.
class HelperProcess {
public:
    ~HelperProcess() { Stop(); }
    bool Start(const QString &program, const QStringList &args, const QProcessEnvironment &env) {
        QString exe = QStandardPaths::findExecutable(program, {QStringLiteral("/usr/bin")});
        if (exe.isEmpty()) exe = QStandardPaths::findExecutable(program);
        if (exe.isEmpty()) return false;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(exe, args);
        if (!process.waitForStarted(10000)) return false;
        pid = process.processId();
        return true;
    }
    // The next line that starts with prefix, within ms.
    QByteArray WaitFor(const QByteArray &prefix, int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (!process.canReadLine()) {
                process.waitForReadyRead(100);
                continue;
            }
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith(prefix)) return line;
        }
        return {};
    }
    void Stop() {
        if (pid <= 0) return;
        ::kill(pid_t(pid), SIGTERM);
        if (!process.waitForFinished(5000)) ::kill(pid_t(pid), SIGKILL);
        process.waitForFinished(5000);
        pid = 0;
    }
    QProcess process;
    qint64 pid = 0;
};

inline bool WaitUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(100);
    }
    return true;
}

class WindowManagerSession {
public:
    // Display, window manager and session bus; env gets DISPLAY and the bus's address.
    bool Start(QProcessEnvironment &env, QString *why) {
        for (const char *tool : {"openbox", "xprop", "xdotool", "xwininfo", "dbus-daemon"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                return Fail(why, QLatin1String(tool) + QStringLiteral(" not found"));
        if (!x_.Start()) return Fail(why, x_.Error());
        env.insert(QStringLiteral("DISPLAY"), x_.Display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env_ = env;
        if (!wm_.Start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, env))
            return NotStarted(why, QStringLiteral("openbox could not start"));
        if (!WaitUntil(
                [&] {
                    return Tool(QStringLiteral("xprop"),
                                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains(QStringLiteral("window id"));
                },
                testsupport::kPartStartMs))
            return NotStarted(why, QStringLiteral("openbox did not take the display %1 (%2)")
                                       .arg(x_.Display(),
                                            wm_.process.state() == QProcess::Running
                                                ? QStringLiteral("still running")
                                                : QStringLiteral("ended with %1").arg(wm_.process.exitCode())));
        if (!bus_.Start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--print-address=1")},
                        env))
            return NotStarted(why, QStringLiteral("no session bus"));
        const QByteArray address = bus_.WaitFor("unix:", testsupport::kPartStartMs);
        if (address.isEmpty()) return NotStarted(why, QStringLiteral("no session bus"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
        env_ = env;
        return true;
    }

    QString Tool(const QString &program, const QStringList &args) const {
        return testsupport::RunTool(env_, program, args, 20000);
    }
    // Real input through the X server: "key Return", "mousemove 10 20 click 1", ...
    void Xdotool(const QStringList &args) const { Tool(QStringLiteral("xdotool"), args); }
    void ClickAt(QPoint at, int button = 1, int count = 1) const {
        Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        QThread::msleep(150); // the pointer's move is its own event before the press
        Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count),
                 QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button)});
    }
    void Activate(quint64 window) const {
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
    }

    // The managed windows (the window manager's client list), as X window ids.
    QList<quint64> Clients() const {
        QList<quint64> out;
        const QString list =
            Tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
        static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
        for (const auto &m : id.globalMatch(list.section(u'#', 1)))
            out << m.captured().toULongLong(nullptr, 16);
        return out;
    }
    // The managed windows from the bottom of the stack to its top.
    QList<quint64> Stacking() const {
        QList<quint64> out;
        const QString list = Tool(QStringLiteral("xprop"),
                                  {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
        for (const auto &m : id.globalMatch(list.section(u'#', 1)))
            out << m.captured().toULongLong(nullptr, 16);
        return out;
    }
    struct Place {
        QRect frame;  // with the window manager's frame
        QRect client; // the program's own area
        bool viewable = false;
    };
    Place PlaceOf(quint64 window) const {
        const QString id = QStringLiteral("0x") + QString::number(window, 16);
        const QString info = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        const auto value = [&](const char *name) {
            const auto m =
                QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name))).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        Place p;
        p.client = QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                         value("Height"));
        p.viewable = info.contains(QStringLiteral("IsViewable"));
        // The frame: the client with the window manager's extents (left, right, top, bottom).
        const QStringList extents =
            Tool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")})
                .section(u'=', 1)
                .split(u',');
        p.frame = p.client;
        if (extents.size() == 4)
            p.frame.adjust(-extents[0].trimmed().toInt(), -extents[2].trimmed().toInt(),
                           extents[1].trimmed().toInt(), extents[3].trimmed().toInt());
        return p;
    }
    QString Title(quint64 window) const {
        return Tool(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QStringLiteral("0x") + QString::number(window, 16),
                     QStringLiteral("_NET_WM_NAME")})
            .section(u'"', 1, -2);
    }
    // The first managed, mapped window whose title starts with prefix (and that match accepts).
    quint64 FindWindow(const QString &prefix, const std::function<bool(const Place &)> &match = {}) const {
        for (quint64 c : Clients()) {
            if (!Title(c).startsWith(prefix)) continue;
            const Place p = PlaceOf(c);
            if (p.viewable && (!match || match(p))) return c;
        }
        return 0;
    }
    QRect Screen() const { return QRect(0, 0, 1280, 800); }

    // The whole screen as it is now, for a person to look at: <folder>/<name>.xwd.
    void Screenshot(const QString &name) const {
        const QString folder = QStringLiteral(SONVALE_SCREENSHOT_DIR);
        if (QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty() || !QDir().mkpath(folder)) return;
        Tool(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent"),
                                     QStringLiteral("-out"), folder + u'/' + name + QStringLiteral(".xwd")});
    }

private:
    static bool Fail(QString *why, const QString &text) {
        if (why) *why = text;
        return false;
    }
    // An installed helper that does not come up in time fails the test (a busy machine must not
    // make it skip).
    static bool NotStarted(QString *why, const QString &text) {
        testsupport::PartNotStarted(QStringLiteral("the window manager session did not start: ") + text);
        return Fail(why, text);
    }
    testsupport::PrivateXServer x_;
    HelperProcess wm_, bus_;
    QProcessEnvironment env_;
};

} // namespace e2e
