// The window's own system menu through the real programs on a display with a window manager
// (Xvfb and openbox), as root and as a user, worked with real clicks. The window manager keeps
// its own menu (and Alt+Space) to itself, so a right click on any page opens ours: in the
// player with the browser items, there whichever browser covers the command bar, each doing
// what Ctrl with its digit does; in the information window at the window's corner.
#include "tests/support/private_desktop.h"
#include "web-host/tests/program_run_fixture.h"

#include <QRegularExpression>

using namespace webhosttest;

namespace {

using SystemMenu = ProgramRun;

// Browser n's page: its host code writes "page n" once the page is complete, and a left press
// anywhere on it writes, through the bridge, which browser took it and the size of its page.
// Browser 0's code sends browsers 1 and 2 to their pages.
QString BrowserPage(int n) {
    QString main = AppendLine(QStringLiteral("\"page %1\"").arg(n));
    if (n == 0)
        main += QStringLiteral("  objBrowser(1).Navigate Home & \"one.htm\"\n"
                               "  objBrowser(2).Navigate Home & \"two.htm\"\n");
    return HostScript(n, QStringLiteral("Sub Main()\n") + main + QStringLiteral("End Sub\nSub Hit(p)\n") +
                             AppendLine(QStringLiteral("p")) + QStringLiteral("End Sub")) +
           QStringLiteral("<style>html, body { margin: 0; height: 100%; }</style>");
}
QString PressReporter(int n) {
    return QStringLiteral("<input id='Pellisto_Proc' value='Hit'><input id='Pellisto_Param' value=''>"
                          "<script>\n"
                          "document.addEventListener('mousedown', function (e) {\n"
                          "  if (e.button !== 0) return;\n"
                          "  var p = document.getElementById('Pellisto_Param');\n"
                          "  p.value = '%1:' + innerWidth + 'x' + innerHeight;\n"
                          "  p.dispatchEvent(new Event('change'));\n"
                          "});\n"
                          "</script>")
        .arg(n);
}

// The program's visible windows besides its main window: its popup menu while one is open.
QStringList Popups(const testsupport::PrivateDesktop &desktop, qint64 pid, const QString &main) {
    QStringList out =
        desktop
            .Tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--pid"), QString::number(pid)})
            .split(u'\n', Qt::SkipEmptyParts);
    out.removeAll(main);
    return out;
}

// Right clicks at a point until the program's menu is open (the engine may not have taken the
// pointer yet), and says where the menu lies.
QRect OpenMenuAt(const testsupport::PrivateDesktop &desktop, qint64 pid, const QString &main, QPoint at) {
    QRect menu;
    WaitFor(
        [&] {
            desktop.ClickAt(at, 3);
            return WaitFor(
                [&] {
                    const QStringList popups = Popups(desktop, pid, main);
                    if (popups.size() == 1) menu = desktop.Geometry(popups.first());
                    return menu.isValid();
                },
                3000);
        },
        60000);
    return menu;
}

} // namespace

TEST_P(SystemMenu, ThePlayersBrowserItemsAreOnEveryPageAndDoWhatCtrlWithTheDigitDoes) {
    testsupport::PrivateDesktop desktop;
    if (!desktop.Start()) GTEST_SKIP() << desktop.Error().toStdString();
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"), BrowserPage(0), PressReporter(0));
    Page(QStringLiteral("one.htm"), QStringLiteral("One"), BrowserPage(1), PressReporter(1));
    Page(QStringLiteral("two.htm"), QStringLiteral("Two"), BrowserPage(2), PressReporter(2));
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    desktop.AddTo(e);
    auto run = Start(QStringLiteral("pellisto"), {site}, e);
    ASSERT_TRUE(WaitFor(
        [&] {
            const QStringList lines = RunLines();
            return lines.contains(QStringLiteral("page 1")) && lines.contains(QStringLiteral("page 2"));
        },
        120000))
        << RunLines().join(u'|').toStdString();
    QStringList windows;
    ASSERT_TRUE(WaitFor(
        [&] { return !(windows = desktop.WindowsOf(run->pid(), QStringLiteral("Pellisto"))).isEmpty(); },
        60000));
    const QString window = windows.first();
    const QRect client = desktop.Geometry(window);
    ASSERT_TRUE(client.isValid());
    const QString whole = QStringLiteral("%1x%2").arg(client.width()).arg(client.height());
    // Which browser takes a left press at a point (left and top in the window): presses until
    // one reports and takes its line.
    const auto pressAt = [&](QPoint at, const QString &prefix) {
        QString line;
        WaitFor(
            [&] {
                const qsizetype seen = RunLines().size();
                desktop.ClickAt(client.topLeft() + at);
                return WaitFor(
                    [&] {
                        const QStringList lines = RunLines().mid(seen);
                        for (const QString &l : lines)
                            if (l.startsWith(prefix)) line = l;
                        return !line.isEmpty();
                    },
                    3000);
            },
            60000);
        return line;
    };
    const QPoint centre(client.width() / 2, client.height() / 2), bar(client.width() / 4, 4);

    // Browser 1 in front covers the command bar.
    ASSERT_TRUE(desktop.Keys(window, {QStringLiteral("ctrl+1")}));
    EXPECT_EQ(pressAt(centre, QStringLiteral("1:")), QStringLiteral("1:") + whole);
    EXPECT_EQ(pressAt(bar, QStringLiteral("1:")), QStringLiteral("1:") + whole);

    // A right click on its page opens the menu; its last item, "Browser &2", sizes browser 2 to
    // the whole client area and brings it to the front.
    const QRect menu = OpenMenuAt(desktop, run->pid(), window, client.topLeft() + centre);
    ASSERT_TRUE(menu.isValid()) << "no menu opened on browser 1's page";
    desktop.ClickAt(QPoint(menu.center().x(), menu.bottom() - 10));
    EXPECT_EQ(pressAt(bar, QStringLiteral("2:")), QStringLiteral("2:") + whole);
    EXPECT_TRUE(Popups(desktop, run->pid(), window).isEmpty());

    // On browser 2's page too; "Browser &0" (by its key) brings browser 0 back below the bar.
    ASSERT_TRUE(OpenMenuAt(desktop, run->pid(), window, client.topLeft() + centre).isValid())
        << "no menu opened on browser 2's page";
    desktop.Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("0")});
    const QString below = pressAt(centre, QStringLiteral("0:"));
    const auto size = QRegularExpression(QStringLiteral("^0:(\\d+)x(\\d+)$")).match(below);
    ASSERT_TRUE(size.hasMatch()) << below.toStdString();
    EXPECT_EQ(size.captured(1).toInt(), client.width());
    EXPECT_LT(size.captured(2).toInt(), client.height() - 8) << "browser 0 lies below the command bar";
}

TEST_P(SystemMenu, TheInformationWindowsMenuOpensAtItsCorner) {
    testsupport::PrivateDesktop desktop;
    if (!desktop.Start()) GTEST_SKIP() << desktop.Error().toStdString();
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"),
         HostScript(0, QStringLiteral("Sub Main()\n") + AppendLine(QStringLiteral("\"page 0\"")) +
                           QStringLiteral("End Sub")));
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    desktop.AddTo(e);
    auto run = Start(QStringLiteral("quibbet"), {site}, e);
    ASSERT_TRUE(WaitFor(
        [&] { return RunLines(QStringLiteral("Quibbet")).contains(QStringLiteral("page 0")); }, 120000));
    QStringList windows;
    ASSERT_TRUE(WaitFor(
        [&] { return !(windows = desktop.WindowsOf(run->pid(), QStringLiteral("Quibbet"))).isEmpty(); },
        60000));
    const QRect client = desktop.Geometry(windows.first());
    ASSERT_TRUE(client.isValid());
    const QRect menu = OpenMenuAt(desktop, run->pid(), windows.first(), client.center());
    ASSERT_TRUE(menu.isValid()) << "no menu opened on the page";
    EXPECT_EQ(menu.topLeft(), client.topLeft());
}

WEBHOST_AS_ROOT_AND_AS_USER(SystemMenu);
