// The real recorder on an X display managed by a plain window manager (openbox), with a
// notification area: at the first start the cover window stands beside the main window and
// no message about changed devices appears; minimising the main window leaves no frame on the
// screen or in the window manager's list, and the tray icon brings it back where it was. The
// display, the
// window manager, the session bus and the notification area are started here and stopped
// by their pids; the test skips when one of them cannot start.
#include "recorder/ui/tests/end_to_end/run_support.h"
#include "recorder/ui/tests/end_to_end/window_manager_session.h"
#include "tests/support/private_x_server.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <functional>

namespace {

using namespace e2e;

using Helper = HelperProcess;

class WindowManagerRun : public ::testing::Test {
protected:
    // An installed helper that does not come up in time fails the test, not only skips it.
    static const char *NotStarted(const char *why) {
        testsupport::PartNotStarted(QString::fromLatin1(why));
        return why;
    }
    void SetUp() override {
        ASSERT_TRUE(run.valid());
        for (const char *tool : {"openbox", "xprop", "xdotool"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " not found";
        if (!x.Start()) GTEST_SKIP() << x.Error().toStdString();
        ASSERT_TRUE(WriteSongsWav(run.path(QStringLiteral("songs.wav")), {30}, 2));
        env = run.environment(run.path(QStringLiteral("songs.wav")));
        env.insert(QStringLiteral("DISPLAY"), x.Display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!wm.Start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, env))
            GTEST_SKIP() << NotStarted("openbox could not start");
        if (!WaitUntil(
                [&] {
                    return Tool(QStringLiteral("xprop"),
                                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains(QStringLiteral("window id"));
                },
                testsupport::kPartStartMs))
            GTEST_SKIP() << NotStarted("openbox did not take the display");
        if (!bus.Start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")},
                       env))
            GTEST_SKIP() << NotStarted("no session bus");
        const QByteArray address = bus.WaitFor("unix:", testsupport::kPartStartMs);
        if (address.isEmpty()) GTEST_SKIP() << NotStarted("no session bus");
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
        if (!tray.Start(QStringLiteral("python3"),
                        {QStringLiteral(SONVALE_SOURCE_DIR "/tests/support/status_notifier_host.py")}, env) ||
            tray.WaitFor("READY", testsupport::kPartStartMs).isEmpty())
            GTEST_SKIP() << "no notification area (python3 with gi)";
        // A first start: nothing about devices or window places is stored.
        run.writeUserIni({{"NoStationData", "LengthOfPause", QStringLiteral("500")}});
    }

    QString Tool(const QString &program, const QStringList &args) const {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(10000)) return {};
        return QString::fromUtf8(p.readAllStandardOutput());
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
    // A window's place on the screen with its frame, and whether it is mapped.
    struct Place {
        QRect frame;
        bool viewable = false;
    };
    Place PlaceOf(quint64 window) const {
        const QString info =
            Tool(QStringLiteral("xwininfo"), {QStringLiteral("-frame"), QStringLiteral("-id"),
                                              QStringLiteral("0x") + QString::number(window, 16)});
        const auto value = [&](const char *name) {
            static const QString pattern = QStringLiteral("%1:\\s+(-?\\d+)");
            const auto m = QRegularExpression(pattern.arg(QLatin1String(name))).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        return {QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                      value("Height")),
                info.contains(QStringLiteral("IsViewable"))};
    }
    QString Title(quint64 window) const {
        return Tool(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QStringLiteral("0x") + QString::number(window, 16),
                     QStringLiteral("WM_NAME")})
            .section(u'"', 1, -2);
    }
    QSize SizeOf(quint64 window) const {
        const QString info =
            Tool(QStringLiteral("xwininfo"),
                 {QStringLiteral("-id"), QStringLiteral("0x") + QString::number(window, 16)});
        const auto w = QRegularExpression(QStringLiteral("Width:\\s+(\\d+)")).match(info);
        const auto h = QRegularExpression(QStringLiteral("Height:\\s+(\\d+)")).match(info);
        return {w.captured(1).toInt(), h.captured(1).toInt()};
    }
    // Every root child that is mapped and covers at least a part of r (frames included).
    int MappedOver(const QRect &r) const {
        int n = 0;
        for (const testsupport::XWindow &w : x.Windows())
            if (w.viewable && w.geometry.intersects(r) && w.geometry.width() > 1 && w.geometry.height() > 1)
                ++n;
        return n;
    }

    RunFolders run;
    testsupport::PrivateXServer x;
    Helper wm, bus, tray;
    QProcessEnvironment env;
};

TEST_F(WindowManagerRun, FirstStartPlacesTheCoverBesideAndMinimisingLeavesNoFrame) {
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, run, {});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    ASSERT_FALSE(tray.WaitFor("ITEM", 30000).isEmpty()) << "the tray icon did not register";

    // The main window and the cover window (106 x 107) are managed and shown.
    quint64 main = 0, cover = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            main = cover = 0;
            for (quint64 c : Clients()) {
                const QSize size = SizeOf(c);
                if (size == QSize(106, 107))
                    cover = c;
                else if (Title(c).startsWith(QStringLiteral("Sonvale")) && size.width() > 300)
                    main = c;
            }
            return main && cover && PlaceOf(main).viewable && PlaceOf(cover).viewable;
        },
        30000))
        << "main window and cover window did not both appear";
    QThread::msleep(1500); // the window manager has placed both
    const Place mainPlace = PlaceOf(main), coverPlace = PlaceOf(cover);
    EXPECT_FALSE(mainPlace.frame.intersects(coverPlace.frame))
        << "main " << mainPlace.frame.x() << "," << mainPlace.frame.y() << " " << mainPlace.frame.width()
        << "x" << mainPlace.frame.height() << "; cover " << coverPlace.frame.x() << ","
        << coverPlace.frame.y();
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(coverPlace.frame));
    // No message box: only the two windows are managed.
    EXPECT_EQ(Clients().size(), 2) << Clients().size();

    // Minimised, the main window leaves the screen and the window manager's list.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(main)});
    EXPECT_TRUE(WaitUntil([&] { return !Clients().contains(main) && !PlaceOf(main).viewable; }, 10000))
        << "the minimised main window is still managed or mapped";
    QThread::msleep(1000);
    EXPECT_FALSE(Clients().contains(main));
    EXPECT_FALSE(PlaceOf(main).viewable);
    // Nothing but the cover window stays on the screen where the main window was.
    EXPECT_EQ(MappedOver(mainPlace.frame), mainPlace.frame.intersects(coverPlace.frame) ? 1 : 0);

    // The tray menu brings it back, shown and managed.
    tray.process.write("click Restore\n");
    EXPECT_FALSE(tray.WaitFor("CLICKED", 10000).isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return Clients().contains(main) && PlaceOf(main).viewable; }, 10000));

    tray.process.write("click Quit\n");
    EXPECT_FALSE(tray.WaitFor("CLICKED", 10000).isEmpty());
    ASSERT_TRUE(WaitForQuit(recorder, 30000)) << "the recorder did not end";
    EXPECT_EQ(recorder.exitCode(), 0);
    const QString log = run.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND "))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("recording devices have changed"))) << log.toStdString();
}

// Brought back from the tray, by its menu's "Restore" or by activating the icon (the double
// click), the main window stands where it stood, in normal state, every time.
TEST_F(WindowManagerRun, TheTrayBringsTheMainWindowBackWhereItWas) {
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, run, {});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    ASSERT_FALSE(tray.WaitFor("ITEM", 30000).isEmpty()) << "the tray icon did not register";
    quint64 main = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (quint64 c : Clients())
                if (Title(c).startsWith(QStringLiteral("Sonvale")) && SizeOf(c).width() > 300 &&
                    PlaceOf(c).viewable)
                    main = c;
            return main != 0;
        },
        30000))
        << "no main window";
    // Moved away from where the window manager would put a new window.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(main), QStringLiteral("41"),
                                     QStringLiteral("37")});
    QRect place;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QRect now = PlaceOf(main).frame;
            const bool settled = now == place && now.topLeft() != QPoint(0, 0);
            place = now;
            return settled;
        },
        10000));
    // The notification area's answer to a command: the expected one, or what it said instead.
    const auto Answer = [&](const QByteArray &expected) {
        QByteArray said;
        QElapsedTimer t;
        t.start();
        // As long as a busy machine keeps the recorder from answering the menu's calls.
        while (t.elapsed() < 90000) {
            if (!tray.process.canReadLine()) {
                tray.process.waitForReadyRead(100);
                continue;
            }
            said = tray.process.readLine().trimmed();
            if (said.startsWith(expected) || said.startsWith("NOITEM") || said.startsWith("ERROR")) break;
        }
        return said;
    };
    const struct {
        const char *command, *answer;
    } ways[] = {{"click Restore\n", "CLICKED"}, {"activate\n", "ACTIVATED"}};
    for (int round = 0; round < 3; ++round)
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(way.command) + " round " + std::to_string(round));
            Tool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(main)});
            ASSERT_TRUE(WaitUntil([&] { return !PlaceOf(main).viewable; }, 10000)) << "not hidden";
            tray.process.write(way.command);
            const QByteArray said = Answer(way.answer);
            ASSERT_TRUE(said.startsWith(way.answer)) << said.toStdString();
            ASSERT_TRUE(WaitUntil([&] { return Clients().contains(main) && PlaceOf(main).viewable; }, 10000))
                << "not shown again";
            // Where the window manager put it once it is shown (and any move has come).
            QRect back;
            WaitUntil(
                [&] {
                    const QRect now = PlaceOf(main).frame;
                    const bool same = now == back;
                    back = now;
                    return same && now == place;
                },
                5000);
            EXPECT_EQ(back, place) << back.x() << "," << back.y() << " instead of " << place.x() << ","
                                   << place.y();
            EXPECT_FALSE(Tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(main),
                                                        QStringLiteral("_NET_WM_STATE")})
                             .contains(QStringLiteral("_NET_WM_STATE_HIDDEN")));
        }
    tray.process.write("click Quit\n");
    EXPECT_FALSE(tray.WaitFor("CLICKED", 10000).isEmpty());
    ASSERT_TRUE(WaitForQuit(recorder, 30000)) << "the recorder did not end";
    EXPECT_EQ(recorder.exitCode(), 0);
}

} // namespace
