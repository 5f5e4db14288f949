// The first start of the real programs on an X display with a window manager (Xvfb and
// openbox), as root and as a user: the window's outer size, frame included, is 600 x 200.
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

// The outer size of the window named title: its own size and the frame the window manager
// put around it; invalid while the window or its frame is not there yet.
QSize OuterSize(const QString &display, const QString &title) {
    const QString info = Tool(display, QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
    const auto w = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
    const auto h = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info);
    const QString extents = Tool(display, QStringLiteral("xprop"),
                                 {QStringLiteral("-name"), title, QStringLiteral("_NET_FRAME_EXTENTS")});
    const auto e = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(extents);
    if (!w.hasMatch() || !h.hasMatch() || !e.hasMatch()) return {};
    return {w.captured(1).toInt() + e.captured(1).toInt() + e.captured(2).toInt(),
            h.captured(1).toInt() + e.captured(3).toInt() + e.captured(4).toInt()};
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
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"), {}, QStringLiteral("home"));
    for (const char *program : {"pellisto", "quibbet"}) {
        SCOPED_TRACE(program);
        const QString title = QString::fromLatin1(program);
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
    }
}

WEBHOST_AS_ROOT_AND_AS_USER(FirstStartSize);
