// The window in German shows the quality choices and the built-in demo device in German,
// while what is stored stays the same in every language: the device list keeps the device's
// own name, and each quality keeps its encoder parameters.
#include "framework/forms/tab_strip.h"
#include "platform/audio/capture_devices.h"
#include "recorder/ui/recorder_wiring.h"
#include "recorder/ui/tests/main_window_fixture.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

#include <memory>

namespace rec::testing {
namespace {

class GermanWindow : public MainWindowTest {
protected:
    frmMain &OpenIn(const char *language) {
        fw::forms::SetDontAsk(true);
        QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/SonvaleFix.ini"),
                    programFolder + QStringLiteral("/SonvaleFix.ini"));
        UserIni("[General]\r\nLanguage=" + QByteArray(language) +
                    "\r\n[Options]\r\nNoStartupInfo=1\r\nMP3Quality=2\r\nLogFilePath=" + logFolder.toUtf8() +
                    "\r\nTempPath=" + tempFolder.toUtf8() + "\r\n",
                false);
        form = new frmMain(ctx, engine, {});
        form->Load();
        return *form;
    }
    void TearDown() override {
        engine.CloseWaveIn();
        MainWindowTest::TearDown();
    }
    RecorderWiring engine{ctx};
};

TEST_F(GermanWindow, QualityChoicesAndTheDemoDeviceAreShownInGerman) {
    frmMain &f = OpenIn("deutsch");
    EXPECT_EQ(f.tbsMain->tabText(1), QStringLiteral("Audiogeräte")); // the window is German at all
    ASSERT_EQ(f.cmbMP3->count(), 12);
    EXPECT_EQ(f.cmbMP3->itemText(0), QStringLiteral("Niedrigste (etwa 65 kbit/s, variabel)"));
    EXPECT_EQ(f.cmbMP3->itemText(11), QStringLiteral("320 kbit/s, konstant"));
    EXPECT_EQ(f.cmbMP3->currentIndex(), 2);
    EXPECT_EQ(f.cmbMP3->currentText(), QStringLiteral("Mittel (etwa 130 kbit/s, variabel)"));
    ASSERT_EQ(f.cmbOgg->count(), 11);
    EXPECT_EQ(f.cmbOgg->itemText(10), QStringLiteral("Qualität 10 (etwa 500 kbit/s)"));
    EXPECT_EQ(ctx.settings.MP3Params.value(2), QStringLiteral("-V 5"));

    ASSERT_TRUE(engine.waveIn().FillInputDevices());
    QStringList shown;
    for (int i = 0; i < f.cmbInputDevices->count(); ++i) shown << f.cmbInputDevices->itemText(i);
    EXPECT_TRUE(shown.contains(QStringLiteral("Vorführprogramm"))) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(audio::DemoDeviceName()));
    EXPECT_TRUE(ctx.capture.InputDeviceNames.contains(audio::DemoDeviceName() + u';'));
}

// Qt's own boxes and dialogs in the German program: the question box's buttons, the input
// prompt's, the folder dialog's labels and buttons, the text boxes' context menu; no English
// word of Qt's is left.
TEST_F(GermanWindow, QtsOwnBoxesDialogsAndMenusAreGerman) {
    OpenIn("deutsch");
    QCoreApplication::processEvents(); // the catalogues are installed on the program's thread
    const QStringList english = {QStringLiteral("Yes"),     QStringLiteral("No"),
                                 QStringLiteral("Cancel"),  QStringLiteral("Look in"),
                                 QStringLiteral("Directory"), QStringLiteral("Files of type"),
                                 QStringLiteral("Choose"),  QStringLiteral("Undo"),
                                 QStringLiteral("Cut"),     QStringLiteral("Copy"),
                                 QStringLiteral("Paste"),   QStringLiteral("Select All"),
                                 QStringLiteral("Delete")};
    // Every text a person reads in w (labels, buttons, menu entries), mnemonics removed.
    const auto texts = [](const QObject *w) {
        QStringList out;
        const auto plain = [](QString t) { return t.remove(u'&').section(u'\t', 0, 0).trimmed(); };
        for (const QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(b->window())) out << plain(b->text());
        for (const QLabel *l : w->findChildren<QLabel *>()) out << plain(l->text());
        if (auto *menu = qobject_cast<const QMenu *>(w))
            for (const QAction *a : menu->actions()) out << plain(a->text());
        out.removeAll(QString());
        return out;
    };
    const auto noEnglish = [&](const char *what, const QStringList &shown, const QString &german) {
        SCOPED_TRACE(what);
        for (const QString &t : shown)
            for (const QString &word : english)
                EXPECT_FALSE(t == word || t.startsWith(word + u':') || t.startsWith(word + u' '))
                    << t.toStdString();
        EXPECT_TRUE(shown.contains(german)) << shown.join(u'|').toStdString();
    };

    QMessageBox question(QMessageBox::Question, QStringLiteral("Sonvale"), QStringLiteral("?"),
                         QMessageBox::Yes | QMessageBox::No);
    noEnglish("question box", texts(&question), QStringLiteral("Ja"));

    QInputDialog prompt;
    prompt.setLabelText(QStringLiteral("Eingang"));
    prompt.show(); // its buttons are made when it is first shown
    noEnglish("input prompt", texts(&prompt), QStringLiteral("Abbrechen"));
    prompt.hide();

    QFileDialog folders(nullptr, QStringLiteral("Ordner"), QDir::homePath());
    folders.setOption(QFileDialog::DontUseNativeDialog);
    folders.setFileMode(QFileDialog::Directory);
    folders.setOption(QFileDialog::ShowDirsOnly);
    noEnglish("folder dialog", texts(&folders), QStringLiteral("Suchen in:"));

    QLineEdit box;
    box.setText(QStringLiteral("Text"));
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    noEnglish("context menu", texts(menu.get()), QStringLiteral("Rückgängig"));
}

TEST_F(GermanWindow, InEnglishTheFixedListsNamesStay) {
    frmMain &f = OpenIn("english");
    ASSERT_EQ(f.cmbMP3->count(), 12);
    EXPECT_EQ(f.cmbMP3->itemText(0), QStringLiteral("Lowest (about 65 kbit/s, variable)"));
    ASSERT_TRUE(engine.waveIn().FillInputDevices());
    QStringList shown;
    for (int i = 0; i < f.cmbInputDevices->count(); ++i) shown << f.cmbInputDevices->itemText(i);
    EXPECT_TRUE(shown.contains(audio::DemoDeviceName())) << shown.join(u'|').toStdString();
}

} // namespace
} // namespace rec::testing
