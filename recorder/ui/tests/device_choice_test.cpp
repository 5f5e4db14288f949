// The recording device list of the main window on the real engine: listing the devices
// opens one, choosing another reopens capture on it, and the recording boxes can be used only
// while a device is open; the encoder search of the real engine offers the formats it finds.
#include "platform/audio/demo_source.h"
#include "recorder/ui/recorder_wiring.h"
#include "recorder/ui/tests/main_window_fixture.h"
#include "recorder/ui/windows/frm_cover_buttons.h"
#include "recorder/ui/windows/small_windows.h"

#include <QTest>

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
    // encoder: the stored [Options] Encoder ("" = none).
    frmMain &OpenWithDevices(const QString &encoder = {}) {
        fw::forms::SetDontAsk(true);
        UserIni("[Options]\r\nNoStartupInfo=1\r\n[Mixer]\r\nInputDevice=0\r\nInputDeviceNames=Line "
                "in;Microphone;\r\n");
        if (!encoder.isEmpty())
            ini::WriteString(userIni, QStringLiteral("Options"), QStringLiteral("Encoder"), encoder);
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

// Encoders on PATH: lame, and an ffmpeg with a WMA encoder that answers only once the test
// lets it (or after a minute).
class EncoderChoice : public DeviceChoice {
protected:
    void SetUp() override {
        DeviceChoice::SetUp();
        ASSERT_TRUE(bin.isValid());
        program("lame", "echo LAME\n");
        program("ffmpeg", "i=0; while [ ! -e '" + QFile::encodeName(go) +
                              "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                              "printf '%s\\n' ' A....D wmav2                WMA (Windows Media Audio 2)'\n");
    }
    void program(const char *name, const QByteArray &script) {
        QFile f(bin.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void letFfmpegAnswer() {
        QFile f(go);
        f.open(QIODevice::WriteOnly);
    }
    // The program's order: the search starts, then the window loads.
    frmMain &Start(const QString &encoder) {
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        engine.StartEncoderSearch();
        frmMain &w = OpenWithDevices(encoder);
        qputenv("PATH", savedPath);
        return w;
    }
    void ExpectFilesFound(frmMain &w) {
        EXPECT_TRUE((*w.optEncoder)(MP3)->isEnabled());
        EXPECT_TRUE(w.cmbMP3->isEnabled());
        EXPECT_FALSE((*w.optEncoder)(OggVorbis)->isEnabled());
        EXPECT_FALSE((*w.optEncoder)(WAV48)->isEnabled());
    }
    void ExpectWmaOffered(frmMain &w) {
        EXPECT_TRUE((*w.optEncoder)(WMA44)->isEnabled());
        EXPECT_TRUE((*w.optEncoder)(WMA48)->isEnabled());
        EXPECT_TRUE(w.cmbWMA44->isEnabled());
        EXPECT_TRUE(w.cmbWMA48->isEnabled());
    }

    QTemporaryDir bin;
    const QString go = bin.filePath(QStringLiteral("go"));
};

// The program starts the encoder search before its window is built; the formats found by
// their files are offered at the start-up's encoder step. WMA needs ffmpeg's answer, which the
// start-up does not wait for when the songs are to become MP3: the WMA buttons come with it.
TEST_F(EncoderChoice, WmaIsOfferedWhenFfmpegAnswersWithoutHoldingUpTheStart) {
    frmMain &w = Start(QStringLiteral("1"));
    ExpectFilesFound(w);
    EXPECT_TRUE((*w.optEncoder)(MP3)->isChecked());
    EXPECT_FALSE((*w.optEncoder)(WMA44)->isEnabled()) << "ffmpeg has not answered yet";
    EXPECT_FALSE(w.cmbWMA48->isEnabled());
    letFfmpegAnswer();
    for (int i = 0; i < 1000 && !w.cmbWMA48->isEnabled(); ++i) QTest::qWait(10);
    ExpectWmaOffered(w);
    EXPECT_TRUE((*w.optEncoder)(MP3)->isChecked()) << "the answer changes no choice";
}

// With WMA chosen the start-up waits for ffmpeg's answer: the chosen format is offered when
// the window has loaded.
TEST_F(EncoderChoice, AChosenWmaFormatIsOfferedWhenTheWindowHasLoaded) {
    letFfmpegAnswer(); // it answers at once, but not before the start-up asks
    frmMain &w = Start(QStringLiteral("4"));
    ExpectFilesFound(w);
    ExpectWmaOffered(w);
    EXPECT_TRUE((*w.optEncoder)(WMA48)->isChecked());
}

} // namespace
} // namespace rec::testing
