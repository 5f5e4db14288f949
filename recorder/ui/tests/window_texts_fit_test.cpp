// Every text of the recorder's windows fits its control, in each language and at the font
// sizes of 96, 120 and 144 dots per inch: each tab of the main window, the small windows (and
// the quick-button bar's symbols beside its captions) and the dialogs.
#include "framework/forms/dlg_language.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/tab_strip.h"
#include "framework/forms/tests/text_fit.h"
#include "main_window_fixture.h"
#include "recorder/ui/dlg_provider.h"
#include "recorder/ui/windows/frm_cover_buttons.h"
#include "recorder/ui/windows/frm_quick_buttons.h"
#include "recorder/ui/windows/small_windows.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace rec::testing {
namespace {

using fw::forms::testing::FontAtDpi;
using fw::forms::testing::TextFaults;

const char *const kLanguages[] = {"english", "deutsch"};
const double kDpis[] = {96, 120, 144};

QString Setting(const char *language, double dpi) {
    return QStringLiteral("%1 at %2 dpi").arg(QLatin1String(language)).arg(dpi);
}

// Where a button draws the visible part of its caption (centred, blanks included), in the
// button's own pixels.
std::pair<int, int> CaptionSpan(const QPushButton &b) {
    const QFontMetrics fm(b.font());
    const QString text = fw::forms::testing::Shown(b.text());
    const QString lead =
        text.left(text.size() - QString(text).remove(QRegularExpression(QStringLiteral("^ +"))).size());
    const int start = (b.width() - fm.horizontalAdvance(text)) / 2 + fm.horizontalAdvance(lead);
    return {start, start + fm.horizontalAdvance(text.trimmed())};
}

QStringList SymbolsOverCaptions(const frmQuickButtons &q) {
    QStringList out;
    const struct {
        QPushButton *button;
        QList<QLabel *> symbols;
    } groups[] = {{q.cmdStartStop, {q.picStart, q.picStop}},
                  {q.cmdQuickRecord, {q.Picture1[0], q.Picture1[1]}},
                  {q.cmdSkipThisRecording, {q.picSkip[0], q.picSkip[1], q.picSkip[2], q.picSkip[3]}}};
    for (const auto &g : groups) {
        const auto [from, to] = CaptionSpan(*g.button);
        for (const QLabel *s : g.symbols) {
            if (!s->isVisibleTo(const_cast<frmQuickButtons *>(&q))) continue;
            const QRect at = s->geometry().translated(-g.button->pos());
            if (at.right() + 1 >= from && at.left() <= to) // touching counts
                out << QStringLiteral("%1(%2) over \"%3\" at %4..%5 (symbol %6..%7)")
                           .arg(s->objectName())
                           .arg(s->property("index").toInt())
                           .arg(g.button->text())
                           .arg(from)
                           .arg(to)
                           .arg(at.left())
                           .arg(at.right());
        }
    }
    return out;
}

class WindowTextsFit : public MainWindowTest {
protected:
    void OpenIn(const char *language) {
        UserIni("[General]\r\nLanguage=" + QByteArray(language) + "\r\n[Options]\r\nLogFilePath=" +
                    logFolder.toUtf8() + "\r\nTempPath=" + tempFolder.toUtf8() + "\r\n",
                false);
        fw::ReleaseLocalizer();
        Open();
        QApplication::processEvents();
    }
    void Close() {
        delete form.data();
        QApplication::processEvents();
    }
};

TEST_F(WindowTextsFit, EveryTabOfTheMainWindow) {
    for (const char *language : kLanguages)
        for (double dpi : kDpis) {
            FontAtDpi font(dpi);
            OpenIn(language);
            frmMain &f = *form;
            for (int i = 0; i < f.tbsMain->count(); ++i) {
                f.tbsMain->setCurrentIndex(i);
                for (int round = 0; round < 3; ++round) QApplication::processEvents();
                const QStringList faults = TextFaults(&f);
                EXPECT_TRUE(faults.isEmpty()) << Setting(language, dpi).toStdString() << ", tab "
                                              << f.tbsMain->tabText(i).toStdString() << ":\n"
                                              << faults.join(u'\n').toStdString();
            }
            Close();
        }
}

TEST_F(WindowTextsFit, SmallWindows) {
    for (const char *language : kLanguages)
        for (double dpi : kDpis) {
            FontAtDpi font(dpi);
            OpenIn(language);
            auto &forms = fw::forms::FormRegistry::Instance();
            auto *quick =
                qobject_cast<frmQuickButtons *>(forms.DefaultInstance(QStringLiteral("frmQuickButtons")));
            auto *cover =
                qobject_cast<frmCoverButtons *>(forms.DefaultInstance(QStringLiteral("frmCoverButtons")));
            ASSERT_TRUE(quick && cover);
            quick->show();
            cover->show();
            // The texts that a mouse over the cover window shows.
            for (QWidget *w : {cover->shpTop, static_cast<QWidget *>(cover->lblArtist),
                               static_cast<QWidget *>(cover->lblSong), cover->picButtons})
                w->setVisible(true);
            QApplication::processEvents();
            for (QWidget *w : {static_cast<QWidget *>(quick), static_cast<QWidget *>(cover)}) {
                const QStringList faults = TextFaults(w);
                EXPECT_TRUE(faults.isEmpty()) << Setting(language, dpi).toStdString() << ":\n"
                                              << faults.join(u'\n').toStdString();
            }
            // The bar's symbols stand clear of its captions, also of the caption while recording.
            for (const bool recording : {false, true}) {
                ShowRecordButtonOnSmallWindows(form->cmdStartStop->text(), recording);
                const QStringList overlaps = SymbolsOverCaptions(*quick);
                EXPECT_TRUE(overlaps.isEmpty()) << Setting(language, dpi).toStdString() << ":\n"
                                                << overlaps.join(u'\n').toStdString();
            }
            Close();
        }
}

TEST_F(WindowTextsFit, Dialogs) {
    for (const char *language : kLanguages)
        for (double dpi : kDpis) {
            FontAtDpi font(dpi);
            OpenIn(language);
            auto *provider = new dlgProvider(*form);
            provider->Load();
            provider->show();
            QApplication::processEvents();
            QStringList faults = TextFaults(provider);
            EXPECT_TRUE(faults.isEmpty()) << Setting(language, dpi).toStdString() << ":\n"
                                          << faults.join(u'\n').toStdString();
            delete provider;

            auto *chooser = new fw::forms::dlgLanguage(userIni, nullptr);
            chooser->Load();
            chooser->show();
            QApplication::processEvents();
            faults = TextFaults(chooser);
            EXPECT_TRUE(faults.isEmpty()) << Setting(language, dpi).toStdString() << ":\n"
                                          << faults.join(u'\n').toStdString();
            delete chooser;
            Close();
        }
}

} // namespace
} // namespace rec::testing
