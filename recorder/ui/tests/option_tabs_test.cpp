// The handlers of the pause-recognition, encoder and options tabs: what each control checks,
// sets and writes at once.
#include "framework/forms/one_line_list.h"
#include "main_window_fixture.h"

#include <QScrollBar>
#include <QSlider>

using namespace rec;
using namespace rec::testing;
using fw::forms::CheckValue;
using fw::forms::SetCheckValue;
using fw::forms::SetListIndex;

class PauseTab : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        UserIni("");
        Open();
        ctx.media.SourceName = QStringLiteral("Radio One");
    }
    QString Key(const char *key) { return Ini(QStringLiteral("Radio One"), QString::fromLatin1(key)); }
    bool Validate(void (frmMain::*handler)(bool &), QLineEdit *box, const QString &text) {
        box->setText(text);
        bool cancel = false;
        (form->*handler)(cancel);
        return cancel;
    }
};

TEST_F(PauseTab, PauseLengthMustBeAMultipleOfFifty) {
    frmMain &f = *form;
    EXPECT_TRUE(Validate(&frmMain::txtLengthOfPause_Validate, f.txtLengthOfPause, QStringLiteral("75")));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Please enter a multiple of 50.")});
    EXPECT_EQ(Key("LengthOfPause"), QStringLiteral("<missing>"));
    EXPECT_FALSE(Validate(&frmMain::txtLengthOfPause_Validate, f.txtLengthOfPause, QStringLiteral("10000")));
    EXPECT_EQ(ctx.pause.LengthOfPause, 200);
    EXPECT_EQ(Key("LengthOfPause"), QStringLiteral("10000"));
}

TEST_F(PauseTab, RaisedSilenceLevelLiftsTheEndOfSilenceLevel) {
    frmMain &f = *form;
    ctx.pause.EndOfSilenceAmplitude = 120;
    EXPECT_FALSE(
        Validate(&frmMain::txtSilenceAmplitude_Validate, f.txtSilenceAmplitude, QStringLiteral("300")));
    EXPECT_EQ(f.txtEndOfSilenceAmplitude->text(), QStringLiteral("360"));
    EXPECT_EQ(Key("EndOfSilenceAmplitude"), QStringLiteral("360"));
    EXPECT_FALSE(
        Validate(&frmMain::txtSilenceAmplitude_Validate, f.txtSilenceAmplitude, QStringLiteral("5000")));
    EXPECT_EQ(ctx.pause.EndOfSilenceAmplitude, 6000);
    EXPECT_FALSE(
        Validate(&frmMain::txtSilenceAmplitude_Validate, f.txtSilenceAmplitude, QStringLiteral("-1")));
    EXPECT_EQ(Key("SilenceAmplitude"), QStringLiteral("-1"));
    EXPECT_TRUE(ui.boxes.isEmpty());
    ctx.pause.SilenceAmplitude = 300;
    EXPECT_TRUE(Validate(&frmMain::txtEndOfSilenceAmplitude_Validate, f.txtEndOfSilenceAmplitude,
                         QStringLiteral("200")));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Please enter a number from 300 to 12000.")});
}

TEST_F(PauseTab, MinuteBoxesStoreTheirUnits) {
    frmMain &f = *form;
    EXPECT_TRUE(Validate(&frmMain::txtQuitAfterSilence_Validate, f.txtQuitAfterSilence, QStringLiteral("2")));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Please enter a number from 3 to 60.")});
    EXPECT_FALSE(
        Validate(&frmMain::txtQuitAfterSilence_Validate, f.txtQuitAfterSilence, QStringLiteral("10")));
    EXPECT_EQ(ctx.settings.QuitAfterSilence, 600);
    EXPECT_EQ(Key("QuitAfterSilence"), QStringLiteral("10"));
    EXPECT_FALSE(Validate(&frmMain::txtEndOfSongTimer_Validate, f.txtEndOfSongTimer, QStringLiteral("10")));
    EXPECT_EQ(ctx.settings.EndOfSongTimer, 600);
    EXPECT_EQ(Key("EndOfSongTimer"), QStringLiteral("600"));
    EXPECT_FALSE(
        Validate(&frmMain::txtIgnoreShortSongs_Validate, f.txtIgnoreShortSongs, QStringLiteral("0")));
    EXPECT_EQ(Key("IgnoreShortSongs"), QStringLiteral("0"));
}

TEST_F(PauseTab, EndOfSongMethodLaysOutTheTab) {
    frmMain &f = *form;
    SetCheckValue(f.chkStationDataEnable, 0);
    f.optEndOfSong->Select(1);
    EXPECT_EQ(CheckValue(f.chkStationDataEnable), 1);
    EXPECT_FALSE(f.chkStationDataEnable->isEnabled());
    EXPECT_EQ(f.optDuplicatePartOfSong->Selected(), 0);
    EXPECT_TRUE(f.tmrGetMediaData->Enabled());
    EXPECT_TRUE(f.chkIgnoreSilence->isEnabled());
    EXPECT_TRUE(f.sldEndOfSongThreshold[0]->isEnabled());
    EXPECT_FALSE(f.txtEndOfSongTimer->isEnabled());
    EXPECT_EQ(Key("EndOfSongDetection"), QStringLiteral("1"));
    EXPECT_EQ(Key("DuplicatepartOfSong"), QStringLiteral("<missing>")); // was selected already

    f.optEndOfSong->Select(2);
    EXPECT_EQ(f.optDuplicatePartOfSong->Selected(), 1);
    EXPECT_FALSE((*f.optDuplicatePartOfSong)(0)->isEnabled());
    EXPECT_TRUE(f.txtEndOfSongTimer->isEnabled());
    EXPECT_FALSE(f.tmrGetMediaData->Enabled());
    EXPECT_FALSE(f.chkStationDataEnable->isEnabled());
    EXPECT_EQ(Key("DuplicatepartOfSong"), QStringLiteral("1"));

    SetCheckValue(f.chkIgnoreSilence, 1);
    EXPECT_FALSE(f.txtQuitAfterSilence->isEnabled());
    EXPECT_FALSE(f.lblQuitAfterSilence[1]->isEnabled());
    f.optEndOfSong->Select(0);
    EXPECT_EQ(CheckValue(f.chkIgnoreSilence), 0);
    EXPECT_TRUE(f.txtQuitAfterSilence->isEnabled());
    EXPECT_TRUE(f.chkStationDataEnable->isEnabled());
    EXPECT_EQ(Key("IgnoreSilence"), QStringLiteral("0"));
}

TEST_F(PauseTab, SliderShowsSecondsWhileDraggedAndStoresMillisecondsAtTheEnd) {
    frmMain &f = *form;
    QSlider *s = f.sldEndOfSongThreshold[0];
    s->setEnabled(true);
    s->setSliderDown(true);
    s->setSliderPosition(-4);
    EXPECT_EQ(f.lblEndOfSongThreshold[0]->text(), QStringLiteral("2"));
    EXPECT_EQ(Key("EndOfSongThreshold0"), QStringLiteral("<missing>"));
    s->setSliderDown(false);
    EXPECT_EQ(ctx.settings.EndOfSongThreshold[0], 2000);
    EXPECT_EQ(Key("EndOfSongThreshold0"), QStringLiteral("2000"));
    s->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Key("EndOfSongThreshold0"), QStringLiteral("1500"));
}

TEST_F(MainWindowTest, QualityChoiceAlsoChoosesItsFormat) {
    ProgramFile("SonvaleFix.ini", "[EncQuality]\r\nMP3=Low;High\r\n");
    frmMain &f = Open();
    SetListIndex(f.cmbMP3, 1);
    EXPECT_EQ(ctx.settings.MP3Quality, 1);
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("MP3Quality")), QStringLiteral("1"));
    EXPECT_EQ(f.optEncoder->Selected(), 1);
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("Encoder")), QStringLiteral("1"));
    f.optEncoder->Select(5);
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("Encoder")), QStringLiteral("5"));
    EXPECT_EQ(ctx.settings.MP3Quality, 1);
}

TEST_F(MainWindowTest, EncoderDownloadButtonOpensItsPageAsAssistant) {
    auto &forms = fw::forms::FormRegistry::Instance();
    FakeWizard *wizard = nullptr;
    forms.SetMaker(QStringLiteral("frmWizard"), [&] { return wizard = new FakeWizard; });
    frmMain &f = Open();
    QVariantList args{QStringLiteral("1")};
    f.CallByName(QStringLiteral("cmdgetencoder_click"), args);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->urls, QStringList{QStringLiteral("wiz_lame.htm online")});
    EXPECT_TRUE(ctx.AssistantActive);
    f.cmdGetEncoder[0]->click();
    EXPECT_EQ(wizard->urls.last(), QStringLiteral("wiz_wma.htm online"));
    forms.RemoveMaker(QStringLiteral("frmWizard"));
    delete wizard;
}

TEST_F(MainWindowTest, OptionBoxesWriteTheirKeysAtOnce) {
    frmMain &f = Open();
    struct Case {
        QCheckBox *box;
        const char *key;
        bool *global;
    };
    const Case cases[] = {
        {f.chkQuitAfterRecording, "QuitAfterRecording", &ctx.settings.QuitAfterRecording},
        {f.chkEncodeOffline, "EncodeOffline", &ctx.settings.EncodeOffline},
        {f.chkNormalize, "Normalize", &ctx.settings.Normalize},
        {f.chkRestartRadioIfSilent, "RestartRadioIfSilent", &ctx.settings.RestartRadioIfSilent},
        {f.chkStoreCoverImage, "StoreCoverImage", &ctx.settings.StoreCoverImage},
        {f.chkUseMusicSubfolder, "UseMusicSubfolder", &ctx.settings.UseMusicSubfolder},
        {f.chkAutoExclude, "AutoExclude", &ctx.settings.AutoExclude},
        {f.chkStartApp, "StartApp", nullptr},
        {f.chkNoStartupInfo, "NoStartupInfo", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const int next = CheckValue(c.box) == 0 ? 1 : 0;
        SetCheckValue(c.box, next);
        EXPECT_EQ(Ini(QStringLiteral("Options"), QString::fromLatin1(c.key)), QString::number(next));
        if (c.global) {
            EXPECT_EQ(*c.global, next == 1);
        }
    }
    SetCheckValue(f.chkDelTempFolder, 1);
    EXPECT_EQ(CheckValue(f.chkDelTemp), 1);
    SetCheckValue(f.chkDelTemp, 0);
    EXPECT_EQ(CheckValue(f.chkDelTempFolder), 0);
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("DelTemp")), QStringLiteral("0"));
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("DelTempFolder")), QStringLiteral("0"));
}

TEST_F(MainWindowTest, DelayOptionWithdrawsAPendingClose) {
    frmMain &f = Open();
    ctx.flags.QuitRequested = true;
    f.lblStatus[1]->setText(QStringLiteral("pending"));
    SetCheckValue(f.chkDelayUnload, 1);
    EXPECT_FALSE(ctx.flags.QuitRequested);
    EXPECT_EQ(f.lblStatus[1]->text(), QString());
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("DelayUnload")), QStringLiteral("1"));
}

TEST_F(MainWindowTest, TimingListsWriteWhenTheUserScrolls) {
    frmMain &f = Open();
    f.show();
    f.SelectTab(QStringLiteral("TAB_OPTIONS1"));
    QApplication::processEvents();
    EXPECT_EQ(f.lstBufferFlag->TopIndex(), 3);
    f.lstBufferFlag->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(f.lstBufferFlag->ListIndex(), 2);
    EXPECT_EQ(Ini(QStringLiteral("DoNotChange"), QStringLiteral("PollRecordingBuffers")),
              QStringLiteral("1"));
    EXPECT_TRUE(f.tmrMsgBox->Enabled());
    EXPECT_EQ(f.tmrMsgBox->interval(), 1000);
    f.tmrMsgBox->SetEnabled(false);
    f.lstBufferFlag->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Ini(QStringLiteral("DoNotChange"), QStringLiteral("PollRecordingBuffers")),
              QStringLiteral("2"));
    EXPECT_FALSE(f.tmrMsgBox->Enabled()); // the notice comes once per run

    f.lstEncodeDelay->SetTopIndex(24);
    f.lstEncodeDelay->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(ctx.settings.EncodeDelay, 5000);
    EXPECT_EQ(Ini(QStringLiteral("DoNotChange"), QStringLiteral("EncodeDelay")), QStringLiteral("5000"));
}

TEST_F(MainWindowTest, SpaceLimitsAreCheckedWhenTheFocusLeaves) {
    frmMain &f = Open();
    f.show();
    QApplication::setActiveWindow(&f);
    f.txtLowTempSpace->setFocus();
    f.txtLowTempSpace->setText(QStringLiteral("50"));
    QApplication::processEvents();
    f.txtLowMusicSpace->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Please enter a number from 100 to 1000000.")});
    EXPECT_EQ(QApplication::focusWidget(), f.txtLowTempSpace);
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("LowTempSpace")), QStringLiteral("<missing>"));
    f.txtLowTempSpace->setText(QStringLiteral("2048"));
    f.txtLowMusicSpace->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f.txtLowMusicSpace);
    EXPECT_EQ(ctx.settings.LowTempSpace, 2048);
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("LowTempSpace")), QStringLiteral("2048"));
}

TEST_F(MainWindowTest, ProgramChosenWithTheButtonIsStoredAtOnce) {
    frmMain &f = Open();
    ui.files.enqueue({QStringLiteral(" /usr/bin/player ")});
    QVariantList args{0};
    f.CallByName(QStringLiteral("cmdAppSearch_Click"), args);
    EXPECT_EQ(f.txtStartApp->text(), QStringLiteral("/usr/bin/player"));
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("StartAppName")),
              QStringLiteral("/usr/bin/player"));
    ASSERT_EQ(ui.fileRequests.size(), 1);
    EXPECT_EQ(ui.fileRequests[0].title, QStringLiteral("Choose a program"));
    f.CallByName(QStringLiteral("cmdAppSearch_Click"), args); // cancelled: nothing changes
    EXPECT_EQ(f.txtStartApp->text(), QStringLiteral("/usr/bin/player"));
}

TEST_F(MainWindowTest, QuickButtonBoxShowsAndHidesTheOverlay) {
    auto &forms = fw::forms::FormRegistry::Instance();
    fw::forms::Form *overlay = nullptr;
    forms.SetMaker(QStringLiteral("frmCoverButtons"),
                   [&] { return overlay = new fw::forms::Form(QStringLiteral("frmCoverButtons")); });
    UserIni("[QuickButtons]\r\nVisible=1\r\n");
    frmMain &f = Open();
    ASSERT_EQ(f.ActiveOverlay, overlay);
    EXPECT_EQ(CheckValue(f.chkQuickButtons), 0);
    EXPECT_TRUE(overlay->isVisible());
    SetCheckValue(f.chkQuickButtons, 1);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("QuickButtons")), QStringLiteral("<missing>"));
    forms.RemoveMaker(QStringLiteral("frmCoverButtons"));
    delete overlay;
}
