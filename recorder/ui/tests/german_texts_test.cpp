// The window in German shows the quality choices and the built-in demo device in German,
// while what is stored stays the same in every language: the device list keeps the device's
// own name, and each quality keeps its encoder parameters.
#include "framework/forms/tab_strip.h"
#include "platform/audio/capture_devices.h"
#include "recorder/ui/recorder_wiring.h"
#include "recorder/ui/tests/main_window_fixture.h"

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
