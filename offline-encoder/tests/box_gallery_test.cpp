// The offline encoder's gallery (box_gallery.h): its window, its file dialog and its message
// box, with the real texts of the language files, in English and German at 96 and 144 dpi on a
// private display managed by openbox.
#include "framework/forms/tests/box_gallery.h"
#include "framework/forms/user_interaction.h"
#include "framework/localizer.h"
#include "offline-encoder/frm_main.h"
#include "offline-encoder/tests/dovrane_fixture.h"

namespace {

using dovtest::DovraneTest;
using fw::forms::testing::BoxGallery;

class DovraneGallery : public DovraneTest {};

TEST_F(DovraneGallery, TheWindowItsDialogAndItsBox) {
    if (!fw::forms::testing::InGalleryRun()) return fw::forms::testing::RunGalleryAt({96, 144});
    fw::forms::SetInteraction(nullptr); // the real boxes and dialogs
    QStringList faults;
    for (const char *language : {"english", "deutsch"}) {
        UserIni({}, QByteArray("Language=") + language + "\r\n");
        fw::Language() = QString();
        fw::ReleaseLocalizer();
        auto *w = new dov::frmMain(programFolder, {});
        w->Load();
        BoxGallery gallery(QStringLiteral("dovrane"), QLatin1String(language));
        gallery.Window(QStringLiteral("window"), w);
        gallery.Modal(QStringLiteral("file-dialog"), [&] { w->cmdSelectFile->click(); });
        gallery.Modal(QStringLiteral("908"), [&] {
            fw::forms::MsgBox(fw::FormatMsg(908, {temp, 13, QStringLiteral("Permission denied")}),
                              fw::forms::vbCritical, {}, w);
        });
        faults << gallery.faults;
        w->cmdStop->click();
        delete w;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
