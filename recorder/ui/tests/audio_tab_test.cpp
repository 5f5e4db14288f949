// The audio tab on the real recorder with tone devices: the meter timer while the tab is
// shown, the mixer buttons, the gain control and input search with their messages, and the
// pause optimiser.
#include "recorder/ui/level_meter.h"
#include "recorder/ui/recorder_wiring.h"
#include "recorder/ui/tests/main_window_fixture.h"
#include "recorder/ui/tests/tone_devices.h"

#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <functional>

namespace rec::testing {
namespace {

class AudioTab : public MainWindowTest {
protected:
    frmMain &OpenTab(const QByteArray &ini = {}) {
        UserIni("[Options]\r\nNoStartupInfo=1\r\n[Mixer]\r\nInputDevice=0\r\nInputDeviceNames=Line "
                "in;Microphone;\r\n" +
                ini);
        form = new frmMain(ctx, engine, {});
        form->Load();
        ctx.media.SourceName = QStringLiteral("Radio One");
        ctx.media.MixerSection = QStringLiteral("MixerRadio One");
        form->SelectTab(QStringLiteral("TAB_AUDIO"));
        return *form;
    }
    QStringList Messages(std::initializer_list<int> numbers, const QString &name = {}) const {
        QStringList out;
        for (int n : numbers) out << fw::FormatMsg(n, {name});
        return out;
    }
    void TearDown() override {
        engine.CloseWaveIn();
        MainWindowTest::TearDown();
    }

    ToneDevices devices{{{QStringLiteral("Line in"), 0}, {QStringLiteral("Microphone"), 12000}}};
    RecorderWiring engine{ctx, devices};
};

TEST_F(AudioTab, TheMeterRunsOnlyWhileTheTabIsShown) {
    frmMain &w = OpenTab();
    // No capture device opens meanwhile (the supervisor's second tick can come within the wait):
    // the meter shows only the levels given here.
    w.tmr1Second->SetEnabled(false);
    EXPECT_TRUE(w.tmrVU->Enabled());
    for (std::int32_t v : {700, 5000, 300}) engine.capture().LevelHistory.Add(v);
    ctx.level.PeakLeft = 30000;
    QTest::qWait(350);
    EXPECT_EQ(w.lblHistogramMin->text(), QStringLiteral("300"));
    EXPECT_EQ(w.lblHistogramMax->text(), QStringLiteral("5000"));
    EXPECT_EQ(ctx.HistogramMin, 300);
    EXPECT_EQ(w.picVUMeter->Image().pixel(4, 83), qRgb(255, 255, 0));
    EXPECT_EQ(ctx.level.PeakLeft, 0);
    w.SelectTab(QStringLiteral("TAB_PAUSE"));
    EXPECT_FALSE(w.tmrVU->Enabled());
}

// Counts the paint events a widget gets.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
    int count = 0;
};

TEST_F(AudioTab, NothingIsDrawnWhileTheWindowIsHiddenOrMinimizedAndDrawingResumesWhenShown) {
    frmMain &w = OpenTab();
    ASSERT_TRUE(w.isVisible());
    ASSERT_TRUE(w.tmrVU->Enabled());
    PaintCount vuPaints(w.picVUMeter), histogramPaints(w.picHistogram);
    const struct {
        const char *how;
        std::function<void()> away, back;
    } ways[] = {
        {"hidden", [&] { w.hide(); }, [&] { w.show(); }},
        {"minimized", [&] { w.setWindowState(Qt::WindowMinimized); },
         [&] { w.setWindowState(Qt::WindowNoState); }},
    };
    std::int32_t level = 20000;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        way.away();
        QTest::qWait(50);
        EXPECT_FALSE(w.tmrVU->Enabled());
        const QImage vu = w.picVUMeter->Image(), histogram = w.picHistogram->Image();
        vuPaints.count = histogramPaints.count = 0;
        ctx.level.PeakLeft = 30000;
        engine.capture().LevelHistory.Add(++level);
        QTest::qWait(700);
        EXPECT_EQ(w.picVUMeter->Image(), vu);
        EXPECT_EQ(w.picHistogram->Image(), histogram);
        EXPECT_EQ(vuPaints.count + histogramPaints.count, 0);
        EXPECT_EQ(ctx.level.PeakLeft, 30000); // nobody read it

        way.back();
        QTest::qWait(50);
        EXPECT_TRUE(w.tmrVU->Enabled());
        ctx.level.PeakLeft = 30000;
        // The next tick draws the peak and starts the next one afresh.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ctx.level.PeakLeft == 0; }, 2000));
        EXPECT_EQ(w.picVUMeter->Image().pixel(4, 83), qRgb(255, 255, 0));
        // The whole history drawn again, the level added meanwhile included.
        EXPECT_EQ(w.lblHistogramMax->text(), QString::number(level));
        QTest::qWait(50);
        EXPECT_GT(vuPaints.count + histogramPaints.count, 0);
    }
}

// A bar whose peak does not change is not drawn again.
TEST_F(AudioTab, TheMeterRepaintsABarOnlyWhenItsPeakChanges) {
    frmMain &w = OpenTab();
    ASSERT_TRUE(w.tmrVU->Enabled());
    ctx.level.PeakLeft = ctx.level.PeakRight = 12000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctx.level.PeakLeft == 0; }, 2000));
    PaintCount vuPaints(w.picVUMeter);
    // The next tick finds both peaks at 0 (the quiet device keeps them there) and draws
    // the bars down.
    const int at6000 = w.picVUMeter->PixelY(32768 - 6000);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.picVUMeter->Image().pixel(4, at6000) == qRgb(255, 255, 255); }, 2000));
    QTest::qWait(50);
    EXPECT_GT(vuPaints.count, 0);
    // Ticks with nothing new draw nothing: what still repaints the bars comes from the window
    // (a relayout), not from the meter's ticks.
    vuPaints.count = 0;
    int ticks = 0;
    const auto counting = QObject::connect(w.tmrVU, &QTimer::timeout, &w, [&] { ++ticks; });
    QTest::qWait(2000);
    QObject::disconnect(counting);
    EXPECT_GE(ticks, 5);
    EXPECT_LE(vuPaints.count * 3, ticks) << vuPaints.count << " paints in " << ticks << " ticks";
}

// The greatest gain is drawn at the top: the arrow below the thumb, a click below it and the
// Down key lower the gain and move the thumb down; the arrow above, a click above and Up raise it.
// Tab stops on it and a click gives it the keyboard, whose keys then move it.
TEST_F(AudioTab, GainArrowsClicksAndKeysMoveTheWayTheThumbIsDrawn) {
    frmMain &w = OpenTab();
    w.show();
    QScrollBar *bar = w.vscMultiplier;
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Tab from the device list stops on the bar.
    w.cmbInputDevices->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 40 && QApplication::focusWidget() != bar; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), bar) << "Tab never stops on the gain";
    w.cmbInputDevices->setFocus(Qt::OtherFocusReason);
    fw::forms::SetSliderValue(bar, 790);
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    const auto centre = [&](QStyle::SubControl sc) {
        opt.sliderPosition = opt.sliderValue = bar->value();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, bar).center();
    };
    const auto thumbTop = [&] { return centre(QStyle::SC_ScrollBarSlider).y(); };
    const struct {
        const char *what;
        std::function<void()> act;
        int change; // of the gain
    } cases[] = {
        {"arrow below",
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, centre(QStyle::SC_ScrollBarAddLine)); }, -1},
        {"arrow above",
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, centre(QStyle::SC_ScrollBarSubLine)); }, +1},
        {"click below the thumb",
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, centre(QStyle::SC_ScrollBarAddPage)); }, -10},
        {"click above the thumb",
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, centre(QStyle::SC_ScrollBarSubPage)); }, +10},
        // Keys go where the focus is, as a user's do.
        {"Down key", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); }, -1},
        {"Up key", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); }, +1},
        {"Page Down key", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown); }, -10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fw::forms::SetSliderValue(bar, 500);
        const int before = bar->value();
        c.act();
        // The first click took the keyboard.
        EXPECT_EQ(QApplication::focusWidget(), bar);
        EXPECT_EQ(bar->value(), before + c.change);
        EXPECT_EQ(ctx.pause.LevelMultiplier, before + c.change);
        EXPECT_EQ(w.lblMultiplier->text(), QString::number(before + c.change) + u'%');
    }
    // And the thumb is drawn so: the least gain at the bottom.
    fw::forms::SetSliderValue(bar, 100);
    const int least = thumbTop();
    fw::forms::SetSliderValue(bar, 1000);
    EXPECT_LT(thumbTop(), least);
}

TEST_F(AudioTab, SaveStoresTheMixerAndResetPutsItBackAndForgetsTheSection) {
    frmMain &w = OpenTab("[MixerRadio One]\r\nLevelMultiplier=250\r\n");
    devices.Volume(1).volume = 20000;
    devices.Volume(1).mute = true;
    w.cmdSaveMixerSettings->click();
    EXPECT_EQ(Ini(QStringLiteral("MixerRadio One"), QStringLiteral("C010000")), QStringLiteral("20000"));
    EXPECT_EQ(Ini(QStringLiteral("MixerRadio One"), QStringLiteral("C010001")), QStringLiteral("1"));
    EXPECT_EQ(Ini(QStringLiteral("MixerRadio One"), QStringLiteral("LevelMultiplier")),
              QStringLiteral("250"));
    w.cmdResetMixerSettings->click();
    EXPECT_EQ(devices.Volume(1).volume.load(), 65535);
    EXPECT_FALSE(devices.Volume(1).mute.load());
    EXPECT_FALSE(ini::SectionNames(userIni).contains(QStringLiteral("MixerRadio One")));
    EXPECT_EQ(Ini(QStringLiteral("Mixer"), QStringLiteral("InputDevice")), QStringLiteral("0"));
}

TEST_F(AudioTab, TheMixerButtonSaysWhenTheMixerProgramIsMissing) {
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", home.filePath(QStringLiteral("nothing")).toLocal8Bit());
    frmMain &w = OpenTab();
    qputenv("PATH", path);
    EXPECT_FALSE(w.cmdOpenMixer->isEnabled());
    EXPECT_EQ(w.cmdOpenMixer->text(), fw::FormatMsg(1481, {QStringLiteral("pavucontrol")}));
}

TEST_F(AudioTab, GainControlWithoutCaptureSaysItFailedAndOffersToSave) {
    frmMain &w = OpenTab();
    for (int a : {fw::forms::vbOK, fw::forms::vbYes}) ui.answers.enqueue(a);
    w.cmdAGC_Click();
    EXPECT_EQ(BoxTexts(), Messages({820, 822}));
    EXPECT_EQ(ui.boxes[1].style, fw::forms::vbYesNo | fw::forms::vbExclamation);
    EXPECT_EQ(Ini(QStringLiteral("MixerRadio One"), QStringLiteral("C000000")), QStringLiteral("65535"));
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(AudioTab, InputSearchFindsTheInputWithSoundAndSelectsIt) {
    frmMain &w = OpenTab();
    devices.Volume(0).mute = true; // and no sound on the line input anyway
    devices.Volume(1).volume = 3000;
    for (int a : {fw::forms::vbNo, fw::forms::vbOK, fw::forms::vbYes, fw::forms::vbNo}) ui.answers.enqueue(a);
    bool enabledMeanwhile = true;
    ui.onBox = [&](const fw::forms::RecordingInteraction::Box &) {
        enabledMeanwhile = enabledMeanwhile && w.isEnabled();
    };
    w.cmdAutoInput_Click();
    EXPECT_EQ(BoxTexts(), QStringList({fw::FormatMsg(819), fw::FormatMsg(815),
                                       fw::FormatMsg(818, {QStringLiteral("Microphone")}),
                                       fw::FormatMsg(817, {QStringLiteral("Microphone")})}));
    EXPECT_EQ(w.cmbInputDevices->currentIndex(), 1);
    EXPECT_EQ(Ini(QStringLiteral("Mixer"), QStringLiteral("InputDevice")), QStringLiteral("1"));
    EXPECT_EQ(devices.Volume(1).volume.load(), 65535);
    EXPECT_TRUE(devices.Volume(0).mute.load());
    EXPECT_NE(engine.capture().WaveInHandle, 0);
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(AudioTab, OptimiserSetsTheSilenceLevelsFromTheQuietestLevel) {
    frmMain &w = OpenTab();
    struct Case {
        std::int32_t min;
        const char *silence, *endOfSilence;
        bool byPeak;
    };
    const Case cases[] = {{150, "170", "204", false}, {300, "330", "396", true}};
    fw::forms::SetCheckValue(w.chkDetectSilenceByPeak, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.min);
        ui.boxes.clear();
        ctx.HistogramMin = c.min;
        w.cmdAutoPauseParams_Click();
        EXPECT_EQ(w.txtSilenceAmplitude->text(), QLatin1String(c.silence));
        EXPECT_EQ(w.txtEndOfSilenceAmplitude->text(), QLatin1String(c.endOfSilence));
        EXPECT_EQ(ctx.pause.DetectSilenceByPeak, c.byPeak);
        EXPECT_EQ(Ini(QStringLiteral("Radio One"), QStringLiteral("SilenceAmplitude")),
                  QLatin1String(c.silence));
        EXPECT_EQ(Ini(QStringLiteral("Radio One"), QStringLiteral("EndOfSilenceAmplitude")),
                  QLatin1String(c.endOfSilence));
        EXPECT_EQ(BoxTexts(),
                  QStringList{fw::FormatMsg(826, {QLatin1String(c.silence), QLatin1String(c.endOfSilence),
                                                  fw::FormatMsg(c.byPeak ? 827 : 828)})});
    }
    ui.boxes.clear();
    ctx.HistogramMin = 2500;
    w.cmdAutoPauseParams_Click();
    EXPECT_EQ(BoxTexts(), QStringList{fw::FormatMsg(825)});
    EXPECT_EQ(w.txtSilenceAmplitude->text(), QStringLiteral("330"));
}

} // namespace
} // namespace rec::testing
