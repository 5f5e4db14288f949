// The web page hosts' gallery (box_gallery.h): the player's and the information window's
// windows and their error boxes, with the real texts of the language files, in English and
// German at 96 and 144 dpi on a private display managed by openbox.
#include "framework/forms/tests/box_gallery.h"
#include "framework/forms/user_interaction.h"
#include "framework/localizer.h"
#include "web-host/host_language.h"
#include "web-host/navigation_error.h"
#include "web-host/tests/web_host_fixture.h"

namespace webhosttest {
namespace {

using fw::forms::testing::BoxGallery;

TEST_F(HostWindowTest, GalleryOfTheWindowsAndTheirBoxes) {
    if (!fw::forms::testing::InGalleryRun()) return fw::forms::testing::RunGalleryAt({96, 144});
    fw::forms::SetInteraction(nullptr); // the real boxes
    WriteFile(site + QStringLiteral("/index.htm"), QStringLiteral("<html><body>x</body></html>"));
    fw::SetLanguageFolder(QStringLiteral(SONVALE_SOURCE_DIR "/data"));
    QStringList faults;
    for (const char *language : {"english", "deutsch"})
        for (const webhost::HostKind &kind : {webhost::HostKind::Pellisto(), webhost::HostKind::Quibbet()}) {
            fw::Language() = QLatin1String(language);
            fw::ReleaseLocalizer();
            Open(kind);
            ASSERT_TRUE(WaitHandled(0));
            BoxGallery gallery(kind.caption.toLower(), QLatin1String(language));
            gallery.Window(QStringLiteral("window"), window);
            // The boxes as the window shows them (a failed navigation, the proxy's failures).
            gallery.Modal(QStringLiteral("navigation-error"), [&] {
                fw::forms::MsgBoxAlways(webhost::NavigationErrorMessage(
                                            1, QStringLiteral("https://www.example.com/music/player?id=12"),
                                            std::int32_t(0x800C0005)),
                                        fw::forms::vbCritical | fw::forms::vbOKOnly,
                                        webhost::NavigationErrorTitle(kind.caption), window);
            });
            for (const char *key : {"60110", "60120"})
                gallery.Modal(QLatin1String(key), [&] {
                    fw::forms::MsgBoxAlways(
                        webhost::HostText(QLatin1String(key), QStringLiteral("Proxy error %1"), {87}),
                        fw::forms::vbCritical | fw::forms::vbOKOnly,
                        webhost::HostText(QStringLiteral("60100"), QStringLiteral("%1 · Proxy Error"),
                                          {kind.caption}),
                        window);
                });
            faults << gallery.faults;
            window->setQuitAction({});
            delete window.data();
            handled = {};
        }
    fw::Language() = QString();
    fw::ReleaseLocalizer();
    fw::SetLanguageFolder(QString());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
} // namespace webhosttest
