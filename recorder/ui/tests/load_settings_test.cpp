// The settings loader: keys into the globals and the controls, the handler cascade it
// relies on, and the first-run copy of the template.
#include "framework/forms/one_line_list.h"
#include "main_window_fixture.h"

#include <QScrollBar>

using namespace rec;
using namespace rec::testing;
using fw::forms::CheckValue;
using fw::forms::ListIndex;

namespace {

const QByteArray kFixedIni =
    "[URLs]\r\nRadio A=http://a.example/stream\r\nRadio B=%AppDir%/player.sh\r\n"
    "[Encode]\r\nMP3=lame %1 %2\r\nOggVorbis=oggenc %1\r\nWAV48=sox %1\r\n"
    "[EncQuality]\r\nMP3=Low;Medium;High\r\nOggVorbis=q1;q2;q3\r\nWMA44=64;128;192\r\nWMA48=64;128;192\r\n"
    "[EncParams]\r\nMP3=-V9;-V5;-V2\r\n";

} // namespace

TEST_F(MainWindowTest, LoaderFillsControlsAndEngineState) {
    ProgramFile("SonvaleFix.ini", kFixedIni);
    UserIni("Encoder=2\r\nMP3Quality=1\r\nOggVorbisQuality=0\r\nWMA44Quality=2\r\nWMA48Quality=1\r\n"
            "LowTempSpace=abc\r\nLowMusicSpace=2048\r\nStartApp=2\r\nStartAppName=/bin/true\r\n"
            "NoStartupInfo=1\r\nAutoExclude=1\r\nMusicFileTemplate2=%Title%\r\n"
            "[URLs]\r\nCurrent=1\r\n[Record]\r\nStopAfter=90\r\nInterval=40\r\n"
            "[Mixer]\r\nAutoUpdate=1\r\nSPDIF48kHz=1\r\nInputDevice=3\r\n"
            "[DoNotChange]\r\nEncodeDelay=4001\r\nPollRecordingBuffers=3\r\nRecordingBuffers=12\r\n"
            "[Providers]\r\nEnable=0\r\n"
            "[Mixer]\r\n[MixerRadio One]\r\n[mixerTest]\r\n[MixerWindows Media Player]\r\n");
    frmMain &f = Open();
    EXPECT_EQ(f.cmbURL->count(), 2);
    EXPECT_EQ(f.cmbURL->currentText(), QStringLiteral("Radio B"));
    EXPECT_EQ(ctx.settings.URLs,
              (QStringList{QStringLiteral("http://a.example/stream"), QStringLiteral("%AppDir%/player.sh")}));
    EXPECT_EQ(Ini(QStringLiteral("URLs"), QStringLiteral("Current")), QStringLiteral("1"));
    EXPECT_EQ(ctx.settings.EncodeCommands[MP3], QStringLiteral("lame %1 %2"));
    EXPECT_EQ(ctx.settings.EncodeCommands[WAV48], QStringLiteral("sox %1"));
    EXPECT_EQ(ctx.settings.MP3Params,
              (QStringList{QStringLiteral("-V9"), QStringLiteral("-V5"), QStringLiteral("-V2")}));
    EXPECT_EQ(f.txtRecordingPeriod->text(), QStringLiteral("90"));
    EXPECT_EQ(ctx.capture.RecordInterval, 40);
    EXPECT_EQ(ctx.capture.InputDevice, 3);
    EXPECT_EQ(ctx.capture.RecordingBuffers, 12);
    EXPECT_TRUE(ctx.media.MixerAutoUpdate);
    EXPECT_EQ(CheckValue(f.chkMixerAutoUpdate), 1);
    EXPECT_EQ(CheckValue(f.chk48kHz), 1);
    EXPECT_EQ(CheckValue(f.chkStartApp), 2);
    EXPECT_EQ(CheckValue(f.chkNoStartupInfo), 1);
    EXPECT_EQ(f.txtStartApp->text(), QStringLiteral("/bin/true"));
    EXPECT_EQ(f.txtLowTempSpace->text(), QStringLiteral("0"));
    EXPECT_EQ(ctx.settings.LowTempSpace, 0);
    EXPECT_EQ(ctx.settings.LowMusicSpace, 2048);
    EXPECT_EQ(ctx.settings.MusicFileTemplate[1], QStringLiteral("%Title%"));
    EXPECT_EQ(f.txtMusicFileTemplate[1]->text(), QStringLiteral("%Title%"));
    EXPECT_TRUE(ctx.settings.AutoExclude);
    EXPECT_EQ(f.lstEncodeDelay->ListIndex(), 25);
    EXPECT_EQ(f.lstBufferFlag->ListIndex(), 0);
    EXPECT_EQ(ctx.settings.EncodeDelay, 4001);
    EXPECT_EQ(f.tmrEncodeFile->interval(), 4001);
    EXPECT_EQ(fw::app().Paths[fw::LogFilePath], logFolder);
    EXPECT_EQ(f.txtPath[2]->toolTip(), logFolder);
    EXPECT_FALSE(ctx.media.ProvidersEnable);
    EXPECT_EQ(CheckValue(f.chkStationDataEnable), 0);
    EXPECT_TRUE(port.calls.contains(QStringLiteral("DiscardRecording"))); // its handler ran once
    ASSERT_EQ(ctx.media.KnownSources.Count(), 2);
    EXPECT_EQ(ctx.media.KnownSources.Item(1), QStringLiteral("Radio One"));
    EXPECT_EQ(ctx.media.KnownSources.Item(2), QStringLiteral("Windows Media Player"));
    EXPECT_EQ(ctx.settings.QuitAfterSilence, 300);
    EXPECT_EQ(f.vscMultiplier->value(), 100);
}

TEST_F(MainWindowTest, StoredEncoderIsWrittenAfterEveryQualityList) {
    ProgramFile("SonvaleFix.ini", kFixedIni);
    UserIni("Encoder=2\r\nMP3Quality=1\r\nOggVorbisQuality=2\r\nWMA44Quality=0\r\nWMA48Quality=1\r\n");
    frmMain &f = Open();
    EXPECT_EQ(port.encoderWrites,
              (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("2")}));
    EXPECT_EQ(f.optEncoder->Selected(), 2);
    EXPECT_EQ(ctx.settings.Encoder, 2);
    EXPECT_EQ(ctx.settings.OggVorbisQuality, 2);
    EXPECT_EQ(ListIndex(f.cmbWMA48), 1);
}

TEST_F(MainWindowTest, QualityIndexBeyondItsListLeavesTheListAndTheFormat) {
    ProgramFile("SonvaleFix.ini", "[EncQuality]\r\nMP3=Low;High\r\n");
    UserIni("Encoder=9\r\nMP3Quality=1\r\nOggVorbisQuality=5\r\n");
    frmMain &f = Open();
    EXPECT_EQ(ListIndex(f.cmbMP3), 1);
    EXPECT_EQ(ListIndex(f.cmbOgg), -1);
    EXPECT_EQ(f.optEncoder->Selected(), 1); // the last list that accepted its index
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("Encoder")), QStringLiteral("1"));
}

TEST_F(MainWindowTest, DeleteFolderOptionBringsDeleteFilesWithIt) {
    UserIni("DelTempFolder=1\r\nDelTemp=0\r\n");
    frmMain &f = Open();
    EXPECT_EQ(CheckValue(f.chkDelTemp), 1);
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("DelTemp")), QStringLiteral("1"));
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("DelTempFolder")), QStringLiteral("1"));
    EXPECT_TRUE(ctx.settings.DelTemp);
    EXPECT_TRUE(ctx.settings.DelTempFolder);
}

TEST_F(MainWindowTest, SoundSchemeIsSilencedAtStartWhenSet) {
    UserIni("DisableSoundScheme=1\r\n");
    Open();
    const int save = int(port.calls.indexOf(QStringLiteral("SaveSoundScheme")));
    ASSERT_GE(save, 0);
    EXPECT_EQ(port.calls.value(save + 1), QStringLiteral("DisableSoundScheme"));
}

TEST_F(MainWindowTest, TimingListsFollowTheirValues) {
    struct Case {
        const char *key;
        int value;
        int index;
    };
    const Case cases[] = {{"EncodeDelay", 5000, 25},      {"EncodeDelay", 4001, 25},
                          {"EncodeDelay", 0, 30},         {"EncodeDelay", 30000, 0},
                          {"EncodeDelay", 31000, -1},     {"PollRecordingBuffers", 0, 3},
                          {"PollRecordingBuffers", 3, 0}, {"PollRecordingBuffers", 4, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        UserIni("[DoNotChange]\r\n" + QByteArray(c.key) + '=' + QByteArray::number(c.value) + "\r\n");
        frmMain &f = Open();
        const auto *list = QByteArray(c.key) == "EncodeDelay" ? f.lstEncodeDelay : f.lstBufferFlag;
        EXPECT_EQ(list->ListIndex(), c.index);
        EXPECT_TRUE(ui.boxes.isEmpty());
        delete form.data();
    }
}

TEST_F(MainWindowTest, FirstStartCopiesTheTemplateBeforeReading) {
    ProgramFile("Sonvale.ini", "[General]\r\nLanguage=deutsch\r\n[Record]\r\nStopAfter=25\r\n");
    QFile::remove(userIni);
    frmMain &f = Open();
    EXPECT_TRUE(QFile::exists(userIni));
    EXPECT_EQ(fw::Language(), QStringLiteral("deutsch"));
    EXPECT_EQ(f.txtRecordingPeriod->text(), QStringLiteral("25"));
    EXPECT_EQ(f.chkStartStop[0]->text(), QStringLiteral("&Aktuelles Lied aufnehmen"));
}

TEST_F(MainWindowTest, UserIniWithContentIsNeverReplaced) {
    ProgramFile("Sonvale.ini", "[Record]\r\nStopAfter=25\r\n");
    UserIni("[Record]\r\nStopAfter=45\r\n");
    frmMain &f = Open();
    EXPECT_EQ(f.txtRecordingPeriod->text(), QStringLiteral("45"));
}

TEST_F(MainWindowTest, EncoderDetectionEnablesFoundFormatsOnly) {
    port.encoders = {MP3, WAV48};
    frmMain &f = Open();
    EXPECT_TRUE((*f.optEncoder)(1)->isEnabled());
    EXPECT_TRUE(f.cmbMP3->isEnabled());
    EXPECT_TRUE((*f.optEncoder)(5)->isEnabled());
    EXPECT_FALSE((*f.optEncoder)(2)->isEnabled());
    EXPECT_FALSE(f.cmbOgg->isEnabled());
    EXPECT_FALSE((*f.optEncoder)(3)->isEnabled());
    EXPECT_FALSE(f.cmbWMA48->isEnabled());
}
