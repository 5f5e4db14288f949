// Per-source settings on the real recorder: a provider that takes up a source loads that
// source's pause settings, level multiplier and mixer values and stores only what changed
// controls store; a new source takes over a known source's settings through the dialog.
#include "recorder/providers/new_source_rule.h"
#include "recorder/providers/provider.h"
#include "recorder/ui/dlg_provider.h"
#include "recorder/ui/recorder_wiring.h"
#include "recorder/ui/source_settings.h"
#include "recorder/ui/tests/main_window_fixture.h"
#include "recorder/ui/tests/tone_devices.h"

#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace rec::testing {
namespace {

const QByteArray kRadioOne =
    "[Mixer]\r\nAutoUpdate=1\r\n"
    "[Radio One]\r\nLengthOfPause=1000\r\nSilenceAmplitude=250\r\nDetectSilenceByPeak=0\r\n"
    "EndOfSongDetection=1\r\nDuplicatepartOfSong=1\r\nEndOfSongThreshold0=3250\r\n"
    "EndOfSongThreshold1=1500\r\nEndOfSongTimer=90\r\nQuitAfterSilence=10\r\n"
    "IgnoreShortSongs=20\r\nPauseDetectionTolerance=7\r\nIgnorePauseFor=120\r\n"
    "[MixerRadio One]\r\nLevelMultiplier=250\r\nC000000=32768\r\nC000001=0\r\n";

class SourceSettings : public MainWindowTest {
protected:
    frmMain &OpenWith(const QByteArray &ini) {
        fw::forms::SetDontAsk(true);
        UserIni("[Options]\r\nNoStartupInfo=1\r\n" + ini);
        form = new frmMain(ctx, engine, {});
        form->Load();
        return *form;
    }
    // Takes up a source as a provider does (no source: the no-source provider).
    void TakeUp(const QString &source) {
        providers::ProviderContext pc{ctx.media, ctx.level, ctx.flags, engine};
        if (source == engine::kNoStationData) {
            providers::clsProvider none(pc);
            return;
        }
        ctx.media.SourceName = source;
        ctx.media.MixerSection = engine::MixerSectionOf(source);
        providers::ApplyNewSourceRule(pc);
        // The take-over dialog opens once the handler that met the source has returned.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    QMap<QString, QString> Section(const QString &name) const {
        QMap<QString, QString> out;
        for (const QString &k : ini::KeyNames(userIni, name))
            out[k] = ini::GetString(userIni, name, k, QString());
        return out;
    }
    // Answers the take-over dialog as soon as it shows.
    static dlgProvider *OpenDialog() {
        return qobject_cast<dlgProvider *>(
            fw::forms::FormRegistry::Instance().Find(QStringLiteral("dlgProvider")));
    }
    // Answers the dialog once it is shown.
    void AnswerDialog(bool ok, QString *info = nullptr, QStringList *listed = nullptr, int tries = 20) {
        QTimer::singleShot(0, [=, this] {
            dlgProvider *d = OpenDialog();
            if (!d || !d->isVisible()) {
                ASSERT_GT(tries, 0) << "the take-over dialog never opened";
                AnswerDialog(ok, info, listed, tries - 1);
                return;
            }
            if (info) *info = d->lblInfo->text();
            if (listed)
                for (int i = 0; i < d->cboProvider->count(); ++i) *listed << d->cboProvider->itemText(i);
            ok ? d->cmdOK_Click() : d->cmdCancel_Click();
        });
    }
    void TearDown() override {
        engine.CloseWaveIn();
        MainWindowTest::TearDown();
    }

    ToneDevices devices{{{QStringLiteral("Line in"), 8000}, {QStringLiteral("Microphone"), 8000}}};
    RecorderWiring engine{ctx, devices};
};

TEST_F(SourceSettings, ASectionWithoutKeysGivesTheDefaults) {
    frmMain &w = OpenWith({});
    TakeUp(engine::kNoStationData);
    const auto &p = ctx.pause;
    const auto &s = ctx.settings;
    EXPECT_EQ(p.LengthOfPause, 1);
    EXPECT_EQ(p.IgnorePauseFor, 0);
    EXPECT_EQ(p.SilenceAmplitude, 100);
    EXPECT_EQ(ctx.level.SilenceThreshold, 100);
    EXPECT_EQ(p.EndOfSilenceAmplitude, 120);
    EXPECT_TRUE(p.DetectSilenceByPeak);
    EXPECT_EQ(p.EndOfSongDetection, 0);
    EXPECT_FALSE(s.DuplicatePartOfSong);
    EXPECT_EQ(w.sldEndOfSongThreshold[0]->value(), -6);
    EXPECT_EQ(w.sldEndOfSongThreshold[1]->value(), 6);
    EXPECT_EQ(w.lblEndOfSongThreshold[0]->text(), QStringLiteral("3"));
    EXPECT_EQ(s.EndOfSongTimer, 300);
    EXPECT_EQ(w.txtEndOfSongTimer->text(), QStringLiteral("5"));
    EXPECT_EQ(s.QuitAfterSilence, 300);
    EXPECT_EQ(s.IgnoreShortSongs, 35);
    EXPECT_EQ(s.PauseDetectionTolerance, 3);
    EXPECT_EQ(s.PauseDetectionToleranceAds, 1);
    EXPECT_EQ(s.AllowedPauseAfterEndOfSong, 0);
    EXPECT_EQ(p.LevelMultiplier, 100);
    EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(SourceSettings, ASourceChangeLoadsItsSettingsAndMixerAndStoresOnlyWhatChangedControlsStore) {
    frmMain &w = OpenWith(kRadioOne);
    ASSERT_TRUE(ctx.media.IsKnownSource(QStringLiteral("Radio One")));
    TakeUp(engine::kNoStationData);
    devices.Volume(0).volume = 60000;
    devices.Volume(0).mute = true;
    const auto before = Section(QStringLiteral("Radio One"));

    TakeUp(QStringLiteral("Radio One"));
    const auto &p = ctx.pause;
    const auto &s = ctx.settings;
    EXPECT_EQ(p.LengthOfPause, 20);
    EXPECT_EQ(p.IgnorePauseFor, 2);
    EXPECT_EQ(p.SilenceAmplitude, 250);
    EXPECT_EQ(p.EndOfSilenceAmplitude, 300);
    EXPECT_EQ(w.txtEndOfSilenceAmplitude->text(), QStringLiteral("300"));
    EXPECT_FALSE(p.DetectSilenceByPeak);
    EXPECT_EQ(p.EndOfSongDetection, 1);
    EXPECT_TRUE(s.DuplicatePartOfSong);
    EXPECT_TRUE((*w.optDuplicatePartOfSong)(1)->isChecked());
    // 3250 ms rounds to the slider position it already had: the stored value stays.
    EXPECT_EQ(s.EndOfSongThreshold[0], 3250);
    EXPECT_EQ(w.lblEndOfSongThreshold[0]->text(), QStringLiteral("3.25"));
    EXPECT_EQ(s.EndOfSongThreshold[1], 1500);
    EXPECT_EQ(w.sldEndOfSongThreshold[1]->value(), 3);
    EXPECT_EQ(w.lblEndOfSongThreshold[1]->text(), QStringLiteral("1.5"));
    EXPECT_EQ(s.EndOfSongTimer, 90);
    EXPECT_EQ(w.txtEndOfSongTimer->text(), QStringLiteral("1"));
    EXPECT_EQ(s.QuitAfterSilence, 600);
    EXPECT_EQ(s.IgnoreShortSongs, 20);
    EXPECT_EQ(s.PauseDetectionTolerance, 7);
    EXPECT_EQ(p.LevelMultiplier, 250);
    EXPECT_EQ(w.lblMultiplier->text(), QStringLiteral("250%"));
    EXPECT_EQ(devices.Volume(0).volume.load(), 32768);
    EXPECT_FALSE(devices.Volume(0).mute.load());
    // The handlers of changed controls rewrote their own values; nothing else was stored.
    EXPECT_EQ(Section(QStringLiteral("Radio One")), before);
    EXPECT_TRUE(ui.boxes.isEmpty());

    // The same source again reads nothing.
    ini::WriteString(userIni, QStringLiteral("Radio One"), QStringLiteral("SilenceAmplitude"),
                     QStringLiteral("900"));
    TakeUp(QStringLiteral("Radio One"));
    EXPECT_EQ(p.SilenceAmplitude, 250);
}

TEST_F(SourceSettings, StoredValuesOutsideTheControlsRangesAreKeptOrBroughtIntoRange) {
    frmMain &w = OpenWith("[Odd]\r\nLengthOfPause=20\r\nEndOfSongThreshold0=8000\r\nEndOfSongDetection=5\r\n"
                          "[MixerOdd]\r\nLevelMultiplier=5000\r\n");
    TakeUp(engine::kNoStationData);
    TakeUp(QStringLiteral("Odd"));
    EXPECT_EQ(ctx.pause.LengthOfPause, 0); // capture counts it as one buffer
    EXPECT_EQ(w.txtLengthOfPause->text(), QStringLiteral("20"));
    EXPECT_EQ(ctx.settings.EndOfSongThreshold[0], 8000);
    EXPECT_EQ(w.sldEndOfSongThreshold[0]->value(), -6);
    EXPECT_EQ(w.lblEndOfSongThreshold[0]->text(), QStringLiteral("8"));
    EXPECT_EQ(ctx.pause.EndOfSongDetection, 5);
    EXPECT_TRUE((*w.optEndOfSong)(0)->isChecked());
    EXPECT_EQ(ctx.pause.LevelMultiplier, 1000);
    EXPECT_EQ(w.vscMultiplier->value(), 1000);
    EXPECT_EQ(w.lblMultiplier->text(), QStringLiteral("1000%"));
    EXPECT_TRUE(ui.boxes.isEmpty());
}

TEST_F(SourceSettings, TakeOverGivesTheNewSourceTheChosenSourcesSettings) {
    OpenWith(kRadioOne);
    TakeUp(engine::kNoStationData);
    devices.Volume(0).volume = 60000;
    QString info;
    QStringList listed;
    AnswerDialog(true, &info, &listed);
    TakeUp(QStringLiteral("Radio <i>Two</i>"));

    EXPECT_EQ(listed, QStringList{QStringLiteral("Radio One")});
    EXPECT_EQ(info, fw::FormatMsg(50010, {QStringLiteral("Radio <i>Two</i>")}));
    const auto two = Section(QStringLiteral("Radio <i>Two</i>"));
    const auto one = Section(QStringLiteral("Radio One"));
    for (const char *key :
         {"LengthOfPause", "SilenceAmplitude", "DetectSilenceByPeak", "QuitAfterSilence", "IgnoreShortSongs",
          "EndOfSongDetection", "DuplicatepartOfSong", "EndOfSongThreshold1"})
        EXPECT_EQ(two.value(QLatin1String(key)), one.value(QLatin1String(key))) << key;
    EXPECT_EQ(two.value(QStringLiteral("EndOfSilenceAmplitude")), QStringLiteral("300"));
    EXPECT_FALSE(two.contains(QStringLiteral("EndOfSongTimer")));
    EXPECT_FALSE(two.contains(QStringLiteral("EndOfSongThreshold0"))); // its slider did not move
    const auto mixer = Section(QStringLiteral("MixerRadio <i>Two</i>"));
    EXPECT_EQ(mixer.value(QStringLiteral("LevelMultiplier")), QStringLiteral("100"));
    EXPECT_EQ(mixer.value(QStringLiteral("C000000")), QStringLiteral("32768"));
    EXPECT_EQ(mixer.value(QStringLiteral("C010000")), QStringLiteral("65535"));
    EXPECT_EQ(devices.Volume(0).volume.load(), 32768);
    EXPECT_TRUE(ctx.media.IsKnownSource(QStringLiteral("Radio One")));
    EXPECT_TRUE(ctx.media.IsKnownSource(QStringLiteral("Radio <i>Two</i>")));

    // Back to the chosen source: its settings are read again.
    ini::WriteString(userIni, QStringLiteral("Radio One"), QStringLiteral("SilenceAmplitude"),
                     QStringLiteral("400"));
    TakeUp(QStringLiteral("Radio One"));
    EXPECT_EQ(ctx.pause.SilenceAmplitude, 400);
}

// The source is met inside a timer's handler: the dialog must not hold it.
TEST_F(SourceSettings, TakeOverDialogOpensOnlyAfterTheCallThatMetTheSource) {
    OpenWith(kRadioOne);
    TakeUp(engine::kNoStationData);
    providers::ProviderContext pc{ctx.media, ctx.level, ctx.flags, engine};
    ctx.media.SourceName = QStringLiteral("Radio Two");
    ctx.media.MixerSection = engine::MixerSectionOf(ctx.media.SourceName);
    providers::ApplyNewSourceRule(pc);
    EXPECT_EQ(OpenDialog(), nullptr);
    providers::ApplyNewSourceRule(pc); // met again before it opened: one dialog
    AnswerDialog(true);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(ctx.media.IsKnownSource(QStringLiteral("Radio Two")));
    EXPECT_EQ(OpenDialog(), nullptr);
}

// Nobody there to choose: the dialog is answered as Cancel would, without a window. Nothing
// is stored for the new source, which stays unknown.
TEST_F(SourceSettings, DontAskCancelsTheTakeOverWithoutAWindow) {
    OpenWith(kRadioOne);
    TakeUp(engine::kNoStationData);
    const int before = ctx.pause.SilenceAmplitude;
    fw::forms::SetDontAsk(true);
    providers::ProviderContext pc{ctx.media, ctx.level, ctx.flags, engine};
    ctx.media.SourceName = QStringLiteral("Radio Two");
    ctx.media.MixerSection = engine::MixerSectionOf(ctx.media.SourceName);
    providers::ApplyNewSourceRule(pc);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    fw::forms::SetDontAsk(false);
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_FALSE(ctx.media.IsKnownSource(QStringLiteral("Radio Two")));
    EXPECT_EQ(ctx.pause.SilenceAmplitude, before);
    EXPECT_TRUE(Section(QStringLiteral("Radio Two")).isEmpty());
}

// The media-data switch (its label's click toggles it): off gives the no-source provider,
// on writes every buffer until a provider takes over; both empty the recorded song's media
// data but keep its length and file name.
TEST_F(SourceSettings, MediaDataSwitchClearsTheRecordedSongAndWritesEveryBufferWhenOn) {
    frmMain &w = OpenWith("[Providers]\r\nEnable=1\r\n");
    ASSERT_EQ(fw::forms::CheckValue(w.chkStationDataEnable), 1);
    ctx.media.SourceName = QStringLiteral("Radio One");
    auto recording = [&] {
        engine::STATIONANDSONGDATA &r = ctx.media.RecordedSongData;
        r.StationName = QStringLiteral("Radio One");
        r.Artist = QStringLiteral("Ann");
        r.Song = QStringLiteral("First");
        r.Size = 42;
        r.TempFileName = QStringLiteral("240305070809");
        ctx.level.PauseDetectionMode = 2147483647;
    };
    recording();
    w.show();
    QTest::mouseClick(w.lblStationDataEnable, Qt::LeftButton);
    EXPECT_EQ(fw::forms::CheckValue(w.chkStationDataEnable), 0);
    EXPECT_FALSE(ctx.media.ProvidersEnable);
    EXPECT_EQ(Ini(QStringLiteral("Providers"), QStringLiteral("Enable")), QStringLiteral("0"));
    EXPECT_EQ(ctx.media.SourceName, engine::kNoStationData);
    EXPECT_TRUE(ctx.media.RecordedSongData.Song.isEmpty());
    EXPECT_TRUE(ctx.media.RecordedSongData.StationName.isEmpty());
    EXPECT_EQ(ctx.media.RecordedSongData.Size, 42);
    EXPECT_EQ(ctx.level.PauseDetectionMode, 2147483647); // the no-source provider's
    EXPECT_TRUE(ctx.flags.CaptureToFile);
    EXPECT_EQ(w.lblProvider[1]->text(), QStringLiteral(" \u2022 "));

    recording();
    QTest::mouseClick(w.lblStationDataEnable, Qt::LeftButton);
    EXPECT_EQ(fw::forms::CheckValue(w.chkStationDataEnable), 1);
    EXPECT_TRUE(ctx.media.ProvidersEnable);
    EXPECT_EQ(Ini(QStringLiteral("Providers"), QStringLiteral("Enable")), QStringLiteral("1"));
    EXPECT_EQ(ctx.level.PauseDetectionMode, -1);
    EXPECT_TRUE(ctx.media.RecordedSongData.Artist.isEmpty());
    EXPECT_EQ(ctx.media.RecordedSongData.TempFileName, QStringLiteral("240305070809"));
    EXPECT_TRUE(ctx.flags.CaptureToFile);
    EXPECT_TRUE(ctx.media.SourceName == engine::kNoStationData || ctx.media.SourceName.isEmpty());
    EXPECT_EQ(w.lblProvider[0]->text(), QStringLiteral(" \u2022 "));
}

TEST_F(SourceSettings, CancelledTakeOverChangesNothingAndAsksAgain) {
    OpenWith(kRadioOne);
    TakeUp(engine::kNoStationData);
    AnswerDialog(false);
    TakeUp(QStringLiteral("Radio Two"));
    EXPECT_EQ(ctx.pause.SilenceAmplitude, 100);
    EXPECT_FALSE(ini::SectionNames(userIni).contains(QStringLiteral("Radio Two")));
    EXPECT_FALSE(ctx.media.IsKnownSource(QStringLiteral("Radio Two")));
    QStringList listed;
    AnswerDialog(false, nullptr, &listed);
    TakeUp(QStringLiteral("Radio Two"));
    EXPECT_EQ(listed, QStringList{QStringLiteral("Radio One")});
}

} // namespace
} // namespace rec::testing
