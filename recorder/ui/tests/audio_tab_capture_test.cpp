// The level meter and the histogram of the audio tab while the real recorder captures a loud
// WAV from the file device: what the user sees on the tab, read from the widgets' pixels, on
// the first showing of the tab and after leaving and re-entering it.
#include "framework/forms/picture_box.h"
#include "platform/audio/capture_devices.h"
#include "recorder/ui/recorder_wiring.h"
#include "recorder/control/supervisor.h"
#include "recorder/ui/tests/main_window_fixture.h"
#include "tests/support/tone_wav.h"

#include <QElapsedTimer>
#include <QTest>

namespace rec::testing {
namespace {

constexpr double LoudPeak = 30000; // over 85 % of full scale: the bars reach their red band

class AudioTabCapture : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        const QString wav = home.filePath(QStringLiteral("loud.wav"));
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testwav::ToneWav(30, {}, LoudPeak));
        f.close();
        qputenv(audio::CaptureFileVariable, wav.toLocal8Bit());
    }
    void TearDown() override {
        if (engine) engine->CloseWaveIn();
        MainWindowTest::TearDown();
        engine.reset();
        qunsetenv(audio::CaptureFileVariable);
    }
    // The window as the program opens it, capturing from the file device (listed first).
    frmMain &OpenCapturing() {
        fw::forms::SetDontAsk(true);
        UserIni("[Options]\r\nNoStartupInfo=1\r\n[Mixer]\r\nInputDevice=0\r\n");
        engine = std::make_unique<RecorderWiring>(ctx);
        form = new frmMain(ctx, *engine, {});
        form->Load();
        form->show();
        QElapsedTimer t;
        t.start();
        while (engine->capture().WaveInHandle == 0 && t.elapsed() < 10000) QTest::qWait(20);
        return *form;
    }
    // What the widget shows, and a pixel of its drawing area (inside the one-pixel frame).
    static QImage Shown(fw::forms::PictureBox *box) { return box->grab().toImage(); }
    static QRgb At(const QImage &shown, int x, int y) { return shown.pixel(x + 1, y + 1) & 0xFFFFFF; }

    std::unique_ptr<RecorderWiring> engine;
};

// Made at start with its three settings and off until capture in polling method 2 needs it;
// help pages may read it by name.
TEST_F(AudioTabCapture, MultimediaTimerIsConfiguredAtStartAndReachableByName) {
    engine = std::make_unique<RecorderWiring>(ctx);
    UserIni("[Options]\r\nNoStartupInfo=1\r\n");
    form = new frmMain(ctx, *engine, {});
    ASSERT_NE(form->mmTimer, nullptr);
    EXPECT_EQ(form->mmTimer->property("Delay").toInt(), 150);
    EXPECT_EQ(form->mmTimer->property("Interval").toInt(), 50);
    EXPECT_EQ(form->mmTimer->property("Resolution").toInt(), 1);
    EXPECT_FALSE(form->mmTimer->property("Enabled").toBool());
    QVariantList none;
    EXPECT_NO_THROW(form->CallByName(QStringLiteral("MMTIMER"), none));
}

TEST_F(AudioTabCapture, MeterAndHistogramShowTheCapturedToneAlsoAfterReturningToTheTab) {
    frmMain &w = OpenCapturing();
    ASSERT_NE(engine->capture().WaveInHandle, 0) << "the file device did not open";
    ASSERT_TRUE(w.cmbInputDevices->currentText().startsWith(QStringLiteral("WAV file")));

    for (const char *showing : {"first showing", "shown again"}) {
        SCOPED_TRACE(showing);
        w.SelectTab(QStringLiteral("TAB_RECORDING"));
        QTest::qWait(300);
        w.SelectTab(QStringLiteral("TAB_AUDIO"));
        QTest::qWait(1500);

        // Both bars: yellow at the bottom, red in the loud band, white above the peak.
        const QImage vu = Shown(w.picVUMeter);
        for (int x : {4, 15}) {
            EXPECT_EQ(At(vu, x, 80), 0xFFFF00u) << "bar pixel x " << x;
            EXPECT_EQ(At(vu, x, 10), 0xFF0000u) << "bar pixel x " << x;
            EXPECT_EQ(At(vu, x, 2), 0xFFFFFFu) << "bar pixel x " << x;
        }
        // Columns of the last seconds: blue up to the level, white above it.
        const QImage hist = Shown(w.picHistogram);
        for (int x : {5, 20}) {
            EXPECT_EQ(At(hist, x, 60), 0x0000FFu) << "column " << x;
            EXPECT_EQ(At(hist, x, 2), 0xFFFFFFu) << "column " << x;
        }
        const int max = w.lblHistogramMax->text().toInt();
        EXPECT_GT(max, 29000);
        EXPECT_LE(max, 30000);
    }
}

// The supervisor acts once a second. While capture hands audio over, its tick runs in the
// first hand-over after the turn of a second instead of waking the program once more; once
// hand-overs stop, its timer ticks by itself again.
TEST_F(AudioTabCapture, SupervisorTicksShareTheHandOversAndTickByThemselvesWithoutCapture) {
    frmMain &w = OpenCapturing();
    ASSERT_NE(engine->capture().WaveInHandle, 0) << "the file device did not open";
    const SupervisorState &state = engine->supervisor()->state();
    int timeouts = 0;
    QObject::connect(w.tmr1Second, &QTimer::timeout, &w, [&timeouts] { ++timeouts; });
    auto ticksDuring = [&](int ms) {
        QTest::qWait(300); // away from the pace before
        timeouts = 0;
        const std::int32_t before = state.SupervisorTicks;
        QTest::qWait(ms);
        return state.SupervisorTicks - before;
    };

    const std::int32_t capturing = ticksDuring(3000);
    EXPECT_GE(capturing, 2);
    EXPECT_LE(capturing, 4);
    EXPECT_LE(timeouts, 1) << "the timer woke the program although audio was handed over";

    engine->CloseWaveIn();
    const std::int32_t idle = ticksDuring(3000);
    EXPECT_GE(idle, 2);
    EXPECT_LE(idle, 4);
    EXPECT_GE(timeouts, 2);
}

} // namespace
} // namespace rec::testing
