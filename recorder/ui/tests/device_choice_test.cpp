// The recording device list of the main window on the real engine: listing the devices
// opens one, choosing another reopens capture on it, and the recording boxes can be used only
// while a device is open; the encoder search of the real engine offers the formats it finds.
#include "platform/audio/demo_source.h"
#include "recorder/ui/recorder_wiring.h"
#include "recorder/ui/tests/main_window_fixture.h"
#include "recorder/ui/windows/frm_cover_buttons.h"
#include "recorder/ui/windows/small_windows.h"

namespace rec::testing {
namespace {

// Two devices; the second one cannot be opened while broken is set.
class TwoDevices : public audio::DeviceCatalog {
public:
    QList<audio::DeviceInfo> List(QList<audio::DeviceNote> *notes) override {
        if (notes) notes->clear();
        QList<audio::DeviceInfo> out;
        for (const char *name : {"Line in", "Microphone"}) {
            audio::DeviceInfo d;
            d.szPname = QString::fromLatin1(name);
            d.dwFormats = audio::WAVE_FORMAT_4S16 | audio::WAVE_FORMAT_48S16;
            d.kind = audio::DeviceKind::Demo;
            out << d;
        }
        return out;
    }
    std::unique_ptr<audio::CaptureSource> Source(const audio::DeviceInfo &d) override {
        opened << d.szPname;
        if (broken && d.szPname == u"Microphone") return nullptr;
        return std::make_unique<audio::DemoSource>();
    }
    QStringList opened;
    bool broken = false;
};

class DeviceChoice : public MainWindowTest {
protected:
    frmMain &OpenWithDevices() {
        fw::forms::SetDontAsk(true);
        UserIni("[Options]\r\nNoStartupInfo=1\r\n[Mixer]\r\nInputDevice=0\r\nInputDeviceNames=Line "
                "in;Microphone;\r\n");
        form = new frmMain(ctx, engine, {});
        form->Load();
        // The tests list the devices themselves: the supervisor's second tick, due a few
        // milliseconds after the start, would list and open them once more.
        form->tmr1Second->SetEnabled(false);
        return *form;
    }
    bool BoxesEnabled() const {
        return form->chkStartStop[0]->isEnabled() && form->chkStartStop[1]->isEnabled();
    }
    void TearDown() override {
        engine.CloseWaveIn();
        MainWindowTest::TearDown();
    }

    TwoDevices devices;
    RecorderWiring engine{ctx, devices};
};

TEST_F(DeviceChoice, ListingOpensTheStoredDeviceAndEnablesTheRecordingBoxes) {
    frmMain &w = OpenWithDevices();
    EXPECT_FALSE(BoxesEnabled());
    ASSERT_TRUE(engine.waveIn().FillInputDevices());
    ASSERT_EQ(w.cmbInputDevices->count(), 2);
    EXPECT_EQ(w.cmbInputDevices->currentText(), QStringLiteral("Line in"));
    EXPECT_NE(engine.capture().WaveInHandle, 0);
    EXPECT_EQ(devices.opened, QStringList{QStringLiteral("Line in")});
    EXPECT_TRUE(BoxesEnabled());
}

TEST_F(DeviceChoice, ChoosingADeviceReopensCaptureOnItAndStoresTheChoice) {
    frmMain &w = OpenWithDevices();
    ASSERT_TRUE(engine.waveIn().FillInputDevices());
    fw::forms::SetListIndex(w.cmbInputDevices, 1);
    EXPECT_EQ(devices.opened, (QStringList{QStringLiteral("Line in"), QStringLiteral("Microphone")}));
    EXPECT_NE(engine.capture().WaveInHandle, 0);
    EXPECT_EQ(engine.capture().InputDeviceId, w.cmbInputDevices->itemData(1).toInt());
    EXPECT_EQ(Ini(QStringLiteral("Mixer"), QStringLiteral("InputDevice")), QStringLiteral("1"));
    EXPECT_TRUE(BoxesEnabled());
}

TEST_F(DeviceChoice, ChoosingADeviceAsksTheCoverWindowForTheCoverOnlyWithMediaData) {
    for (const bool providers : {true, false}) {
        SCOPED_TRACE(providers);
        frmMain &w = OpenWithDevices();
        ASSERT_TRUE(engine.waveIn().FillInputDevices());
        frmCoverButtons *cover = LoadedCoverButtons();
        ASSERT_NE(cover, nullptr);
        ctx.media.ProvidersEnable = providers;
        // A GIF address is taken without a download.
        ctx.media.LiveSongData.Cover = QStringLiteral("http://127.0.0.1:9/cover.gif");
        fw::forms::SetListIndex(w.cmbInputDevices, 1);
        EXPECT_EQ(cover->LastCoverAddress, providers ? ctx.media.LiveSongData.Cover : QString());
        engine.CloseWaveIn();
        delete form.data();
    }
}

TEST_F(DeviceChoice, ADeviceThatCannotBeOpenedLeavesTheRecordingBoxesDisabled) {
    frmMain &w = OpenWithDevices();
    ASSERT_TRUE(engine.waveIn().FillInputDevices());
    devices.broken = true;
    fw::forms::SetListIndex(w.cmbInputDevices, 1);
    EXPECT_EQ(engine.capture().WaveInHandle, 0);
    EXPECT_FALSE(BoxesEnabled());
    fw::forms::SetListIndex(w.cmbInputDevices, 0);
    EXPECT_NE(engine.capture().WaveInHandle, 0);
    EXPECT_TRUE(BoxesEnabled());
}

// The program starts the encoder search before its window is built; the formats it finds are
// offered when the start-up comes to its encoder step.
TEST_F(DeviceChoice, TheEncoderSearchStartedAheadEnablesTheFormatsFound) {
    QTemporaryDir bin;
    const auto program = [&](const char *name, const QByteArray &prints) {
        QFile f(bin.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' '" + prints + "'\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    program("lame", "LAME");
    program("ffmpeg", " A....D wmav2                WMA (Windows Media Audio 2)");
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    engine.StartEncoderSearch();
    frmMain &w = OpenWithDevices();
    qputenv("PATH", savedPath);
    EXPECT_TRUE((*w.optEncoder)(MP3)->isEnabled());
    EXPECT_TRUE(w.cmbMP3->isEnabled());
    EXPECT_TRUE((*w.optEncoder)(WMA44)->isEnabled());
    EXPECT_TRUE((*w.optEncoder)(WMA48)->isEnabled());
    EXPECT_TRUE(w.cmbWMA48->isEnabled());
    EXPECT_FALSE((*w.optEncoder)(OggVorbis)->isEnabled());
    EXPECT_FALSE((*w.optEncoder)(WAV48)->isEnabled());
}

} // namespace
} // namespace rec::testing
