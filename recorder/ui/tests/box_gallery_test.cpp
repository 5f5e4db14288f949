// The recorder's gallery (box_gallery.h): every kind of message box it shows, with its real
// texts from the language files, its dialogs and its small windows, in English and German at
// 96 and 144 dpi on a private display managed by openbox.
#include "framework/forms/dlg_language.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/tests/box_gallery.h"
#include "framework/forms/validate_number.h"
#include "main_window_fixture.h"
#include "recorder/ui/dlg_provider.h"
#include "recorder/ui/windows/frm_cover_buttons.h"
#include "recorder/ui/windows/frm_quick_buttons.h"

#include <QLineEdit>

namespace rec::testing {
namespace {

using namespace fw::forms;
using fw::forms::testing::BoxGallery;

// A message as the recorder shows it: its key, its parameters and its box's style.
struct Message {
    const char *key;
    QVariantList params;
    int style;
};

class RecorderGallery : public MainWindowTest {
protected:
    void OpenIn(const char *language) {
        UserIni("[General]\r\nLanguage=" + QByteArray(language) + "\r\n[Options]\r\nLogFilePath=" +
                    logFolder.toUtf8() + "\r\nTempPath=" + tempFolder.toUtf8() + "\r\n",
                false);
        fw::Language() = QString::fromLatin1(language);
        fw::ReleaseLocalizer();
        Open();
        form->show();
        QApplication::processEvents();
    }
};

TEST_F(RecorderGallery, EveryBoxDialogAndSmallWindow) {
    if (!fw::forms::testing::InGalleryRun()) return fw::forms::testing::RunGalleryAt({96, 144});
    SetInteraction(nullptr); // the real boxes and dialogs
    const QString folder = tempFolder + QStringLiteral("/sonvale");
    const QList<Message> messages = {
        {"802", {}, vbExclamation},
        {"803", {}, vbExclamation},
        {"811", {}, vbExclamation},
        {"812", {}, vbExclamation},
        {"813", {}, vbInformation},
        {"814", {12}, vbExclamation},
        {"815", {}, vbOKCancel | vbQuestion},
        {"816", {}, vbExclamation},
        {"817", {QStringLiteral("Monitor of Built-in Audio Analog Stereo")}, vbYesNo | vbInformation},
        {"818", {QStringLiteral("Monitor of Built-in Audio Analog Stereo")}, vbYesNo | vbInformation},
        {"819", {}, vbYesNo | vbInformation | vbDefaultButton2},
        {"820", {}, vbOKCancel | vbQuestion},
        {"821", {}, vbYesNo | vbInformation},
        {"822", {}, vbYesNo | vbExclamation},
        {"825", {}, vbExclamation},
        {"829", {}, vbInformation},
        {"902", {}, vbCritical},
        {"903", {folder + QStringLiteral("/260101120000.wav"), 28}, vbCritical},
        {"906", {folder}, vbCritical},
        {"907", {12002, QStringLiteral("timeout")}, vbCritical},
        {"908", {folder, 5, QStringLiteral("Permission denied")}, vbCritical},
        {"909", {}, vbInformation},
        {"910", {folder + QStringLiteral("/260101120000.wav"), 28, QStringLiteral("1 MB")}, vbCritical},
        {"708", {30}, vbExclamation},
        {"989VI", {}, vbYesNo | vbCritical},
    };
    QStringList faults;
    for (const char *language : {"english", "deutsch"}) {
        OpenIn(language);
        BoxGallery gallery(QStringLiteral("recorder"), QLatin1String(language));
        // The number checks of the text boxes, through the check itself.
        QLineEdit box;
        for (const auto &c : {std::pair{"701", "abc"}, {"702", "2.5"}, {"703", "0"}, {"704", "12"}}) {
            box.setText(QLatin1String(c.second));
            gallery.Modal(QLatin1String(c.first), [&] { ValidateNumber(&box, 1, 1440, 5); });
        }
        for (const Message &m : messages)
            gallery.Modal(QLatin1String(m.key),
                          [&] { MsgBox(fw::FormatMsg(QLatin1String(m.key), m.params), m.style, {}, form); });
        const QString reason = fw::FormatMsg(QStringLiteral("privatefolder_otheruser"));
        gallery.Modal(QStringLiteral("privatefolder"), [&] {
            MsgBoxAlways(fw::FormatMsg(QStringLiteral("privatefolder"), {folder, reason}), vbCritical);
        });
        // An update answer's message under the title the help window gives it.
        gallery.Modal(QStringLiteral("update-message"), [&] {
            MsgBox(QStringLiteral("Version 2.1 is ready: it records radio pages of more stations, and names "
                                  "their songs more often from the page's own titles."),
                   vbInformation, QStringLiteral("Sonvale Update Information"));
        });
        // The folder dialog of the temporary folder (Cancel ends it).
        gallery.Modal(QStringLiteral("folder-dialog"), [&] { form->cmdGetDir_Click(0); });
        gallery.Modal(QStringLiteral("take-over-dialog"), [&] {
            auto *dialog = new dlgProvider(*form);
            dialog->ShowModal(form);
        });
        gallery.Modal(QStringLiteral("language-chooser"), [&] {
            auto *chooser = new dlgLanguage(userIni, nullptr);
            chooser->ShowModal(form);
        });
        auto &forms = FormRegistry::Instance();
        QWidget *quick = forms.DefaultInstance(QStringLiteral("frmQuickButtons"));
        QWidget *cover = forms.DefaultInstance(QStringLiteral("frmCoverButtons"));
        ASSERT_TRUE(quick && cover);
        gallery.Window(QStringLiteral("quick-button-bar"), quick);
        quick->hide();
        auto *c = qobject_cast<frmCoverButtons *>(cover);
        ASSERT_TRUE(c);
        // With the texts a mouse over it shows.
        for (QWidget *w : {c->shpTop, static_cast<QWidget *>(c->lblArtist),
                           static_cast<QWidget *>(c->lblSong), c->picButtons})
            w->setVisible(true);
        gallery.Window(QStringLiteral("cover-window"), cover);
        cover->hide();
        faults << gallery.faults;
        delete form.data();
        QApplication::processEvents();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
} // namespace rec::testing
