// The real recorder's windows under a plain window manager (openbox), used with real key
// presses and clicks: Enter and Escape in the settings take-over; the two small windows after
// each switch of design, wholly on the screen with their frames; the cover window's double
// click and the help keys after a click on it; the help window's first place; a station page
// launched into the recorder's own browser, and a signal that ends the recorder while that
// page plays; the shipped example station launched out of the box. Screenshots of each window looked at go to the build's screenshot folder.
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"
#include "recorder/ui/tests/end_to_end/window_manager_session.h"
#include "tests/support/http_test_server.h"

#include <QFileInfo>
#include <QJsonObject>

namespace {

using namespace e2e;

void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::string Text(const QRect &r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class WindowsUnderWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.valid());
        ASSERT_TRUE(WriteSongsWav(folders.path(QStringLiteral("songs.wav")), {60}, 2));
        env = folders.environment(folders.path(QStringLiteral("songs.wav")));
        QString why;
        if (!session.Start(env, &why)) GTEST_SKIP() << why.toStdString();
    }
    void TearDown() override { Quit(); }

    void Start(const QStringList &args = {}) {
        StartRecorder(recorder, program.program(), env, folders, args);
        ASSERT_TRUE(recorder.waitForStarted(10000));
    }
    // One SIGTERM ends the recorder through its normal shutdown.
    void Quit() {
        if (recorder.state() == QProcess::NotRunning) return;
        ::kill(pid_t(recorder.processId()), SIGTERM);
        EXPECT_TRUE(WaitForQuit(recorder, 60000)) << "one SIGTERM did not end the recorder";
        EXPECT_EQ(recorder.exitCode(), 0);
        EXPECT_TRUE(folders.logText().contains(QStringLiteral("\tEND "))) << folders.logText().toStdString();
    }
    // The main window: the recorder's caption and a window of its size.
    quint64 MainWindow() const {
        return session.FindWindow(QStringLiteral("Sonvale"), [](const WindowManagerSession::Place &p) {
            return p.client.width() > 300 && p.client.height() > 300;
        });
    }
    // The cover window is borderless, so not managed: the mapped root child of its size.
    QRect CoverWindow() const {
        for (const quint64 c : session.Clients())
            if (session.PlaceOf(c).client.size() == QSize(106, 107) && session.PlaceOf(c).viewable)
                return session.PlaceOf(c).frame;
        return {};
    }
    quint64 CoverId() const {
        for (const quint64 c : session.Clients()) {
            const auto p = session.PlaceOf(c);
            if (p.client.size() == QSize(106, 107) && p.viewable) return c;
        }
        return 0;
    }
    quint64 QuickBar() const {
        for (const quint64 c : session.Clients()) {
            const auto p = session.PlaceOf(c);
            if (p.viewable && p.client.height() < 60 && p.client.width() > 300) return c;
        }
        return 0;
    }

    RunFolders folders;
    ProgramFolder program;
    WindowManagerSession session;
    QProcessEnvironment env;
    QProcess recorder;
};

// A new source while another has settings: the take-over dialog answers Enter with OK (the
// settings are taken over and stored for the new source) and Escape with Cancel.
TEST_F(WindowsUnderWindowManager, TheTakeOverDialogAnswersEnterAndEscape) {
    ASSERT_TRUE(program.make(e2e::kRadioEinsStation));
    const QString desktop = folders.path(QStringLiteral("desktop"));
    ASSERT_TRUE(QDir().mkpath(desktop));
    WriteFile(desktop + QStringLiteral("/windows.ini"),
              "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
              "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
              "URL=http://radio.test/live\n");
    WriteFile(desktop + QStringLiteral("/station.html"),
              "<html><head><title>Radio Eins | Live</title></head><body>"
              "<span id=\"artist\">Ann</span><span id=\"title\">First</span></body></html>");
    env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);
    const struct {
        const char *key;
        bool takenOver;
    } cases[] = {{"Return", true}, {"Escape", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        folders.writeUserIni({
            {"Radio Zwei", "LengthOfPause", QStringLiteral("500")},
            {"Radio Zwei", "SilenceAmplitude", QStringLiteral("150")},
            {"MixerRadio Zwei", "LevelMultiplier", QStringLiteral("100")},
        });
        Start({QStringLiteral("-auto")});
        quint64 dialog = 0;
        ASSERT_TRUE(WaitUntil(
            [&] { return (dialog = session.FindWindow(QStringLiteral("Sonvale \u00B7 Information"))) != 0; },
            60000))
            << "the take-over dialog did not appear\n"
            << folders.logText().toStdString();
        session.Activate(dialog);
        QThread::msleep(1000); // drawn, for the screenshot
        session.Screenshot(QStringLiteral("take-over-dialog"));
        session.Xdotool({QStringLiteral("key"), QLatin1String(c.key)});
        EXPECT_TRUE(WaitUntil([&] { return !session.PlaceOf(dialog).viewable; }, 15000))
            << c.key << " left the dialog open";
        const bool stored = WaitUntil(
            [&] { return ini::SectionNames(folders.userIni()).contains(QStringLiteral("Radio Eins")); },
            c.takenOver ? 15000 : 3000);
        EXPECT_EQ(stored, c.takenOver);
        if (c.takenOver) {
            EXPECT_EQ(ini::GetString(folders.userIni(), QStringLiteral("Radio Eins"),
                                     QStringLiteral("SilenceAmplitude"), QString()),
                      QStringLiteral("150"));
        }
        Quit();
    }
}

// From the cover window to the quick-button bar and back: each stands wholly on the screen
// with its frame; a double click on the cover window hides and shows the main window; after a
// click on it F1 opens the help, whose frame fits the screen beside the caller and whose title
// bar the cover window does not cover.
TEST_F(WindowsUnderWindowManager, SmallWindowsAfterEachSwitchAndTheHelpKeys) {
    ASSERT_TRUE(program.make(QByteArray()));
    folders.writeUserIni({{"NoStationData", "LengthOfPause", QStringLiteral("500")}});
    Start();
    quint64 main = 0;
    ASSERT_TRUE(WaitUntil([&] { return (main = MainWindow()) && CoverId(); }, 60000))
        << "main window and cover window did not both appear";
    const QRect screen = session.Screen();
    QRect cover;
    ASSERT_TRUE(WaitUntil([&] { return screen.contains(cover = CoverWindow()); }, 10000)) << Text(cover);

    // Its menu's last item switches to the bar.
    session.ClickAt(cover.center(), 3);
    QThread::msleep(500); // the menu opens where the pointer is
    session.Xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
    quint64 bar = 0;
    ASSERT_TRUE(WaitUntil([&] { return (bar = QuickBar()) && !CoverId(); }, 15000)) << "no switch to the bar";
    WindowManagerSession::Place barPlace;
    // Framed by the window manager, caption and close box on the screen.
    EXPECT_TRUE(WaitUntil(
        [&] {
            barPlace = session.PlaceOf(bar);
            return barPlace.frame.height() > barPlace.client.height() && screen.contains(barPlace.frame);
        },
        10000))
        << "bar " << Text(barPlace.frame);
    QThread::msleep(3000); // nothing moves it off the screen once it settled
    barPlace = session.PlaceOf(bar);
    EXPECT_TRUE(screen.contains(barPlace.frame)) << "bar " << Text(barPlace.frame);
    session.Screenshot(QStringLiteral("quick-button-bar-after-switch"));

    // "<>" back to the cover window, where the bar was.
    session.ClickAt(barPlace.client.topLeft() + QPoint(4440 / 12 + 13, 13));
    ASSERT_TRUE(WaitUntil([&] { return CoverId() && !session.PlaceOf(bar).viewable; }, 15000))
        << "no switch back to the cover window";
    QThread::msleep(3000);
    cover = CoverWindow();
    EXPECT_TRUE(screen.contains(cover)) << "cover " << Text(cover);
    session.Screenshot(QStringLiteral("cover-window-after-switch"));

    // A double click hides the main window, the next shows it again.
    session.ClickAt(cover.center(), 1, 2);
    EXPECT_TRUE(WaitUntil([&] { return !session.PlaceOf(main).viewable; }, 10000))
        << "main window still shown";
    QThread::msleep(600);
    session.ClickAt(cover.center(), 1, 2);
    EXPECT_TRUE(WaitUntil([&] { return session.PlaceOf(main).viewable; }, 10000))
        << "main window not shown again";
    EXPECT_EQ(CoverWindow(), cover) << "the double clicks moved the cover window";

    // A click on it, then F1: the help window.
    QThread::msleep(600);
    session.ClickAt(cover.center());
    QThread::msleep(500);
    session.Xdotool({QStringLiteral("key"), QStringLiteral("F1")});
    quint64 help = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const quint64 c : session.Clients())
                if (c != main && c != bar && session.PlaceOf(c).viewable &&
                    session.PlaceOf(c).client.height() > 300)
                    help = c;
            return help != 0;
        },
        60000))
        << "F1 after a click on the cover window opened no help window";
    // Framed, wholly on the screen, taking a half of it down to the bottom (the frame's border
    // and the window manager's rounding give or take a few pixels).
    WindowManagerSession::Place helpPlace;
    EXPECT_TRUE(WaitUntil(
        [&] {
            helpPlace = session.PlaceOf(help);
            return helpPlace.frame.height() > helpPlace.client.height() && screen.contains(helpPlace.frame) &&
                   std::abs(helpPlace.frame.width() - screen.width() / 2) <= 8 &&
                   screen.bottom() - helpPlace.frame.bottom() <= 8;
        },
        15000))
        << "help " << Text(helpPlace.frame);
    QThread::msleep(3000);
    helpPlace = session.PlaceOf(help);
    EXPECT_TRUE(screen.contains(helpPlace.frame)) << "help " << Text(helpPlace.frame);
    const QRect titleBar(helpPlace.frame.topLeft(),
                         QSize(helpPlace.frame.width(), helpPlace.client.top() - helpPlace.frame.top()));
    EXPECT_FALSE(titleBar.intersects(CoverWindow()))
        << "cover " << Text(CoverWindow()) << " over " << Text(titleBar);
    session.Screenshot(QStringLiteral("help-window-first-place"));
}

// At 120 and 144 dpi (the programs' scale 1.25 and 1.5) both small windows stand wholly on the
// screen in its own (device) pixels, frames included: the cover window beside the main window
// and the bar, after the switch, in the screen's top right corner.
TEST_F(WindowsUnderWindowManager, SmallWindowsStayOnTheScreenInDevicePixelsAtEveryScale) {
    ASSERT_TRUE(program.make(QByteArray()));
    const QRect screen = session.Screen();
    for (const char *dpi : {"120", "144"}) {
        SCOPED_TRACE(dpi);
        folders.writeUserIni({{"NoStationData", "LengthOfPause", QStringLiteral("500")},
                              {"QuickButtons", "OldView", QStringLiteral("0")}});
        env.insert(QStringLiteral("QT_FONT_DPI"), QLatin1String(dpi));
        Start();
        quint64 main = 0;
        ASSERT_TRUE(WaitUntil([&] { return (main = MainWindow()) != 0; }, 60000)) << "no main window";
        // The small window of the moment: a shown window of the recorder less than 200 pixels high.
        const auto small = [&] {
            for (const quint64 c : session.Clients())
                if (c != main && session.PlaceOf(c).viewable && session.PlaceOf(c).client.height() < 200)
                    return c;
            return quint64(0);
        };
        quint64 cover = 0;
        ASSERT_TRUE(WaitUntil([&] { return (cover = small()) != 0; }, 30000)) << "no cover window";
        QThread::msleep(3000); // settled
        WindowManagerSession::Place place = session.PlaceOf(cover);
        EXPECT_TRUE(screen.contains(place.frame)) << "cover window " << Text(place.frame);
        session.Screenshot(QStringLiteral("cover-window-at-%1-dpi").arg(QLatin1String(dpi)));
        // Its menu's last item switches to the bar.
        session.ClickAt(place.client.center(), 3);
        QThread::msleep(500);
        session.Xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
        quint64 bar = 0;
        ASSERT_TRUE(WaitUntil([&] { return (bar = small()) != 0 && bar != cover; }, 15000)) << "no switch";
        EXPECT_TRUE(WaitUntil(
            [&] {
                place = session.PlaceOf(bar);
                return place.frame.height() > place.client.height() && screen.contains(place.frame);
            },
            10000))
            << "bar " << Text(place.frame);
        QThread::msleep(3000);
        place = session.PlaceOf(bar);
        EXPECT_TRUE(screen.contains(place.frame)) << "bar " << Text(place.frame);
        session.Screenshot(QStringLiteral("quick-button-bar-at-%1-dpi").arg(QLatin1String(dpi)));
        Quit();
    }
}

// A box or dialog that a help page's link opens stands above the help window, whether the
// link made it topmost (a control's click) or not (a command): the folder dialog of the
// temporary folder, and the box that the help window is open (an update check from the page).
TEST_F(WindowsUnderWindowManager, BoxesAndDialogsAHelpPageOpensStandAboveTheHelpWindow) {
    const struct {
        const char *what, *link;
    } cases[] = {
        {"folder dialog", R"(name="cmdGetDir" index="0")"},
        {"box 829", R"(command="cmdCheckUpdateNow_Click")"},
    };
    ASSERT_TRUE(program.make(QByteArray()));
    folders.writeUserIni({{"NoStationData", "LengthOfPause", QStringLiteral("500")}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every page the help window opens is this one: one link over all of it.
        ASSERT_TRUE(program.write(
            QStringLiteral("start.htm"),
            QByteArray(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><meta name="version" content="2">)"
                       R"(<meta name="baseform" content="frmMain"><title>Sonvale Help Fixture</title>)"
                       R"(<style>a{position:fixed;left:0;top:0;right:0;bottom:0;font-size:40px}</style>)"
                       R"(</head><body><a href="#" )") +
                c.link + R"(>The link</a></body></html>)"));
        Start({QStringLiteral("-wizard")});
        quint64 main = 0, help = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                return (main = MainWindow()) &&
                       (help = session.FindWindow(QStringLiteral("Sonvale Help Fixture")));
            },
            90000))
            << "no main window and help window";
        QThread::msleep(1500); // the page bound
        const QList<quint64> before = session.Clients();
        const QRect page = session.PlaceOf(help).client;
        quint64 opened = 0;
        for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
            session.ClickAt(page.center() + QPoint(0, page.height() / 4));
            WaitUntil(
                [&] {
                    for (const quint64 w : session.Clients())
                        if (!before.contains(w) && session.PlaceOf(w).viewable &&
                            !session.Title(w).startsWith(QStringLiteral("Sonvale Help")))
                            opened = w;
                    return opened != 0;
                },
                10000);
        }
        if (!opened) {
            session.Screenshot(QStringLiteral("help-page-opened-nothing"));
            QStringList shown;
            for (const quint64 w : session.Clients())
                shown << session.Title(w) + QStringLiteral(" at ") + QString::fromStdString(Text(session.PlaceOf(w).client)) +
                             (session.PlaceOf(w).viewable ? QString() : QStringLiteral(" (hidden)"));
            FAIL() << "the link opened nothing; clicked at " << Text(page) << "; windows: "
                   << shown.join(QStringLiteral("; ")).toStdString() << "\n" << folders.logText().toStdString();
        }
        QThread::msleep(1500); // stacked, drawn
        session.Screenshot(QStringLiteral("help-page-opens-") +
                           QString::fromLatin1(c.what).replace(u' ', u'-'));
        // Made topmost, the help window may have a new window of its own.
        help = session.FindWindow(QStringLiteral("Sonvale Help Fixture"));
        const QList<quint64> stack = session.Stacking();
        ASSERT_GE(stack.indexOf(help), 0) << "no help window";
        EXPECT_GT(stack.indexOf(opened), stack.indexOf(help))
            << session.Title(opened).toStdString() << " stands below the help window";
        session.Activate(opened);
        session.Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        EXPECT_TRUE(WaitUntil([&] { return !session.PlaceOf(opened).viewable; }, 15000)) << "not closed";
        Quit();
    }
}

// "Launch selection" plays a station page in the recorder's own browser: the page is fetched,
// the display and the recorder stay responsive, and one SIGTERM ends the recorder.
TEST_F(WindowsUnderWindowManager, LaunchSelectionPlaysInTheOwnBrowserAndASignalEndsTheRecorder) {
    testsupport::HttpTestServer server;
    QJsonObject live;
    live[QStringLiteral("body")] =
        QStringLiteral("<html><head><title>Radio Eins | Live</title></head><body><h1>Radio Eins</h1>"
                       "<canvas id=c width=300 height=200></canvas><script>var n=0;setInterval(function(){"
                       "document.title='Radio Eins | Live '+(++n);},200);</script></body></html>");
    live[QStringLiteral("headers")] =
        QJsonObject{{QStringLiteral("Content-Type"), QStringLiteral("text/html")}};
    if (!server.Start({{QStringLiteral("/live"), live}})) GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(program.make(QByteArray()));
    const QString fixed = QFileInfo(program.program()).absolutePath() + QStringLiteral("/SonvaleFix.ini");
    ASSERT_TRUE(ini::WriteString(fixed, QStringLiteral("URLs"), QStringLiteral("Radio Eins"),
                                 server.Url(QStringLiteral("/live")).toString()));
    const qsizetype entry = ini::KeyNames(fixed, QStringLiteral("URLs")).indexOf(QStringLiteral("Radio Eins"));
    ASSERT_GE(entry, 0);
    folders.writeUserIni({{"URLs", "Current", QString::number(entry)}});
    Start();
    quint64 main = 0;
    ASSERT_TRUE(WaitUntil([&] { return (main = MainWindow()) != 0; }, 60000)) << "no main window";
    // The first tab holds the station list (a first start turns to the devices' tab once the
    // devices are listed, so the user goes back to it): a click on it, then Alt+L.
    const auto fetched = [&] { return server.Requests().contains("\"/live\""); };
    for (int attempt = 0; attempt < 6 && !fetched(); ++attempt) {
        session.Activate(main);
        session.ClickAt(session.PlaceOf(main).client.topLeft() + QPoint(30, 20));
        session.Xdotool({QStringLiteral("key"), QStringLiteral("alt+l")});
        WaitUntil(fetched, 5000);
    }
    EXPECT_TRUE(WaitUntil(fetched, 60000)) << "the page was not fetched";
    // The page's script runs for a while; the X server and the recorder's windows answer.
    QThread::msleep(3000);
    EXPECT_TRUE(WaitUntil([&] { return session.PlaceOf(main).viewable; }, 10000));
    session.Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Tab")});
    QThread::msleep(500);
    EXPECT_TRUE(session.Title(main).startsWith(QStringLiteral("Sonvale")));
    session.Screenshot(QStringLiteral("main-window-with-launched-station"));
    Quit();
    EXPECT_EQ(recorder.state(), QProcess::NotRunning);
}

// Out of the box the station list holds the example station: "Launch selection" plays the
// program folder's example page in the recorder's own browser, and the shipped definition
// reads the song from it.
TEST_F(WindowsUnderWindowManager, TheShippedExampleStationPlaysOutOfTheBox) {
    folders.writeUserIni({});
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders, {});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    quint64 main = 0;
    ASSERT_TRUE(WaitUntil([&] { return (main = MainWindow()) != 0; }, 60000)) << "no main window";
    const auto named = [&] { return session.Title(main).contains(QStringLiteral("Example Artist")); };
    for (int attempt = 0; attempt < 6 && !named(); ++attempt) {
        session.Activate(main);
        session.ClickAt(session.PlaceOf(main).client.topLeft() + QPoint(30, 20));
        session.Xdotool({QStringLiteral("key"), QStringLiteral("alt+l")});
        WaitUntil(named, 10000);
    }
    EXPECT_TRUE(WaitUntil(named, 60000)) << session.Title(main).toStdString();
    EXPECT_EQ(session.Title(main), QStringLiteral("Sonvale \u00b7 Example Artist \u00b7 Example Song"));
    session.Screenshot(QStringLiteral("main-window-with-the-example-station"));
    Quit();
}

} // namespace
