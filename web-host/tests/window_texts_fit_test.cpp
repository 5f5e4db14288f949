// The player's and the information window's texts fit their controls at the font sizes of
// 96, 120 and 144 dots per inch, the player's settings panel included.
#include "framework/forms/tests/text_fit.h"
#include "web-host/tests/web_host_fixture.h"

#include <QTest>

namespace webhosttest {
namespace {

using fw::forms::testing::FontAtDpi;
using fw::forms::testing::TextFaults;

TEST_F(HostWindowTest, TextsFitAtEveryResolution) {
    WriteFile(site + QStringLiteral("/index.htm"), QStringLiteral("<html><body>x</body></html>"));
    for (double dpi : {96.0, 120.0, 144.0})
        for (const webhost::HostKind &kind : {webhost::HostKind::Pellisto(), webhost::HostKind::Quibbet()}) {
            FontAtDpi font(dpi);
            Open(kind);
            ASSERT_TRUE(WaitHandled(0));
            if (kind.player) {
                QTest::mouseClick(window->lblSettings[1], Qt::LeftButton);
                ASSERT_TRUE(window->picSettings->isVisible());
            }
            QApplication::processEvents();
            const QStringList faults = TextFaults(window);
            EXPECT_TRUE(faults.isEmpty()) << kind.caption.toStdString() << " at " << dpi << " dpi:\n"
                                          << faults.join(u'\n').toStdString();
            window->setQuitAction({});
            delete window.data();
            handled = {};
        }
}

} // namespace
} // namespace webhosttest
