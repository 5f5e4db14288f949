// The first start of the real programs on an X display with a window manager (Xvfb and
// openbox), as root and as a user: the window's outer size, frame included, is 600 x 200, and
// host code reads and sets the window's place and size in twips of the whole window.
#include "tests/support/private_x_server.h"
#include "web-host/tests/program_run_fixture.h"

#include <QRegularExpression>
#include <QStandardPaths>

using namespace webhosttest;

namespace {

using FirstStartSize = ProgramRun;

QString Tool(const QString &display, const QString &program, const QStringList &args) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(e);
    p.start(program, args);
    if (!p.waitForFinished(10000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The outer rectangle of the window named title: its own and the frame the window manager
// put around it; invalid while the window or its frame is not there yet.
QRect OuterRect(const QString &display, const QString &title) {
    const QString info = Tool(display, QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
    const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X: +(-?\\d+)")).match(info);
    const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y: +(-?\\d+)")).match(info);
    const auto w = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
    const auto h = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info);
    const QString extents = Tool(display, QStringLiteral("xprop"),
                                 {QStringLiteral("-name"), title, QStringLiteral("_NET_FRAME_EXTENTS")});
    const auto e = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    if (!x.hasMatch() || !y.hasMatch() || !w.hasMatch() || !h.hasMatch() || !e.hasMatch()) return {};
    const int left = e.captured(1).toInt(), right = e.captured(2).toInt();
    const int top = e.captured(3).toInt(), bottom = e.captured(4).toInt();
    return {x.captured(1).toInt() - left, y.captured(1).toInt() - top, w.captured(1).toInt() + left + right,
            h.captured(1).toInt() + top + bottom};
}
QSize OuterSize(const QString &display, const QString &title) {
    return OuterRect(display, title).size();
}

// Host code that waits (up to a minute) for the first-start size, writes the window's place
// and size as host code reads them, and then places it at 100, 80 with 700 x 300 pixels.
QString PlacingHostCode() {
    return QStringLiteral("Sub Main()\n  Dim i\n  i = 0\n"
                          "  Do While (frmMain.Width <> 9000 Or frmMain.Height <> 3000) And i < 600\n"
                          "    Delay 0.1\n    i = i + 1\n  Loop\n") +
           AppendLine(QStringLiteral("frmMain.Width & \";\" & frmMain.Height")) +
           QStringLiteral("  frmMain.Width = 10500\n  frmMain.Height = 4500\n  frmMain.Left = 1500\n"
                          "  frmMain.Top = 1200\nEnd Sub");
}

} // namespace

TEST_P(FirstStartSize, TheWindowIsSixHundredByTwoHundredFrameIncluded) {
    for (const char *tool : {"openbox", "xprop"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " not found";
    testsupport::PrivateXServer x;
    ASSERT_TRUE(x.Start()) << "the private X server did not start: " << x.Error().toStdString();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), x.Display());
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess wm;
    wm.setProcessEnvironment(e);
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(wm.waitForStarted(10000));
    const auto stopWm = qScopeGuard([&] {
        wm.terminate();
        if (!wm.waitForFinished(5000)) wm.kill();
        wm.waitForFinished(5000);
    });
    ASSERT_TRUE(WaitFor(
        [&] {
            return Tool(x.Display(), QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id"));
        },
        60000))
        << "openbox did not take the display";
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"), HostScript(0, PlacingHostCode()),
         QStringLiteral("home"));
    for (const char *program : {"pellisto", "quibbet"}) {
        SCOPED_TRACE(program);
        const QString title = QString::fromLatin1(program);
        const QString data = title == QLatin1String("pellisto") ? QStringLiteral("Pellisto") : QStringLiteral("Quibbet");
        auto run = Start(title, {site}, e);
        const QString caption = title.left(1).toUpper() + title.mid(1);
        QSize outer;
        EXPECT_TRUE(WaitFor(
            [&] {
                outer = OuterSize(x.Display(), caption);
                return outer == QSize(600, 200);
            },
            60000))
            << outer.width() << " x " << outer.height();
        // What host code read: the whole window in twips; what it set: the same.
        ASSERT_TRUE(WaitFor([&] { return !RunLines(data).isEmpty(); }, 60000));
        EXPECT_EQ(RunLines(data), QStringList{QStringLiteral("9000;3000")});
        QRect placed;
        EXPECT_TRUE(WaitFor(
            [&] {
                placed = OuterRect(x.Display(), caption);
                return placed == QRect(100, 80, 700, 300);
            },
            60000))
            << placed.x() << ", " << placed.y() << " " << placed.width() << " x " << placed.height();
    }
}

WEBHOST_AS_ROOT_AND_AS_USER(FirstStartSize);
