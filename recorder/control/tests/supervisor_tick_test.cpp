// The supervisor tick step by step: once per wall-clock second, the start-up tick, provider
// probing and polling, the take-over of a new song, what the window shows, lost buffers and
// the fixed-time cut.
#include "supervisor_world.h"

#include <gtest/gtest.h>

namespace rec::testing {
namespace {

TEST(SupervisorTick, ActsOncePerSecond) {
    World w;
    for (int i = 0; i < 6; ++i) { // 0.5 s to 3.0 s every half second
        w.clock.advanceMs(500);
        w.supervisor.tmr1Second_Timer();
    }
    EXPECT_EQ(w.supervisor.state().SupervisorTicks, 4);
    EXPECT_EQ(w.engine.audioWrites, 4);
}

TEST(SupervisorTick, SecondsWithoutATickAreNotMadeUp) {
    World w;
    w.tick();
    w.clock.advanceMs(5000);
    w.supervisor.tmr1Second_Timer();
    EXPECT_EQ(w.supervisor.state().SupervisorTicks, 2);
    EXPECT_EQ(w.supervisor.state().LastSecond, 5); // seconds counted from the first tick
}

// A wall clock set back by an hour neither stops the ticks nor repeats a second.
TEST(SupervisorTick, WallClockChangesDoNotMatter) {
    World w;
    w.ticks(3);
    w.clock.setNow(w.clock.now().addSecs(-3600));
    w.ticks(3);
    EXPECT_EQ(w.supervisor.state().SupervisorTicks, 6);
}

TEST(SupervisorStartUp, CaptureDeviceOpensOnTheSecondProcessedTick) {
    World w;
    w.tick();
    EXPECT_EQ(w.engine.deviceFills, 0);
    w.tick();
    EXPECT_EQ(w.engine.deviceFills, 1);
    EXPECT_EQ(w.ctx.level.LastSoundTime, w.clock.monotonicMs() / 1000);
    w.ticks(5);
    EXPECT_EQ(w.engine.deviceFills, 1);
    EXPECT_EQ(w.view.unloads, 0);
}

TEST(SupervisorStartUp, MissingDeviceEndsTheProgramThere) {
    World w;
    w.engine.devicesOk = false;
    w.ticks(2);
    EXPECT_EQ(w.view.unloads, 1);
    EXPECT_EQ(w.engine.audioWrites, 1); // the start-up tick ended before the ring writer
    w.ticks(3);
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_EQ(w.engine.audioWrites, 1);
    EXPECT_TRUE(w.supervisor.stopped());
}

// The box that says why opens after the tick; the program ends when it is closed, and no
// tick does anything in between.
TEST(SupervisorStartUp, MissingDeviceEndsTheProgramOnceItsBoxIsClosed) {
    World w;
    w.engine.devicesOk = false;
    w.view.holdBoxes = true;
    w.ticks(5);
    EXPECT_EQ(w.view.unloads, 0);
    EXPECT_EQ(w.engine.audioWrites, 1);
    EXPECT_EQ(w.engine.deviceFills, 1);
    w.view.closeHeldBoxes();
    EXPECT_EQ(w.view.unloads, 1);
}

TEST(SupervisorStartUp, FirstRunStartsTheScriptAndTheAssistant) {
    World w;
    w.view.noStartupInfo = false;
    w.view.tabKey = QStringLiteral("TAB_ABOUT");
    w.ticks(2);
    EXPECT_EQ(w.view.calls,
              QStringList({QStringLiteral("SelectTab(TAB_RECORDING)"), QStringLiteral("FirstRunScript(test)"),
                           QStringLiteral("SetUrl(1st.htm,true)")}));
    EXPECT_TRUE(w.ctx.AssistantActive);
}

TEST(SupervisorStartUp, RunningAssistantShowsItsPageInsteadOfChangingTab) {
    World w;
    w.ctx.AssistantActive = true;
    w.view.tabKey = QStringLiteral("TAB_ABOUT");
    w.ticks(2);
    EXPECT_EQ(w.view.calls, QStringList({QStringLiteral("SetUrl(wizard.htm,true)")}));
}

TEST(ProviderProbing, TriesEachKindEverySecondWhileNoSourceIsFound) {
    World w;
    w.tick();
    // Each new provider is built before the one it replaces is released.
    EXPECT_EQ(w.probes.life,
              QStringList({QStringLiteral("new web"), QStringLiteral("new player"), QStringLiteral("end web"),
                           QStringLiteral("new none"), QStringLiteral("end player")}));
    EXPECT_EQ(w.ctx.media.SourceName, engine::kNoStationData);
    EXPECT_EQ(w.view.providerCaption, QStringLiteral(" \u2022 "));
    w.probes.life.clear();
    w.tick();
    EXPECT_EQ(w.probes.life, QStringList({QStringLiteral("new web"), QStringLiteral("end none"),
                                          QStringLiteral("new player"), QStringLiteral("end web"),
                                          QStringLiteral("new none"), QStringLiteral("end player")}));
}

TEST(ProviderProbing, StopsAtTheFirstProviderThatFindsItsSource) {
    World w;
    w.probes.playerFinds = QStringLiteral("Windows Media Player");
    w.tick();
    EXPECT_EQ(w.probes.life, QStringList({QStringLiteral("new web"), QStringLiteral("new player"),
                                          QStringLiteral("end web")}));
    w.ticks(3);
    EXPECT_EQ(w.probes.life.size(), 3);
    EXPECT_EQ(w.view.providerCaption, QStringLiteral(" Windows Media Player "));
}

TEST(ProviderProbing, NothingIsReadWhileMediaDataAreOff) {
    World w;
    w.ctx.media.ProvidersEnable = false;
    w.ctx.level.SongChanged = true;
    w.ticks(3);
    EXPECT_TRUE(w.probes.life.isEmpty());
    EXPECT_TRUE(w.ctx.level.SongChanged); // only the media-data step consumes it
}

TEST(ProviderPolling, EverySecondForTenSecondsAfterAChangeThenEveryTenth) {
    World w;
    FakeProvider &p = w.identifySource();
    QList<int> polled;
    auto run = [&](int from, int to) {
        for (int t = from; t <= to; ++t) {
            const int before = p.polls;
            w.tick();
            if (p.polls > before) polled << t;
        }
    };
    run(1, 25);
    EXPECT_EQ(polled, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21}));
    polled.clear();
    w.ctx.level.SongChanged = true;
    run(26, 40);
    EXPECT_EQ(polled, QList<int>({27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37}));
}

TEST(ProviderPolling, MediaDataModeLeavesPollingToItsOwnTimer) {
    World w;
    FakeProvider &p = w.identifySource();
    w.ctx.pause.EndOfSongDetection = 1;
    w.ticks(5);
    EXPECT_EQ(p.polls, 0);
}

// The song change happens before the first tick; the take-over comes with the first tick
// that sees the title, however short the song.
struct TakeOver : ::testing::Test {
    void SetUp() override {
        w.identifySource();
        w.station.Artist = QStringLiteral("Artist");
        w.station.Song = QStringLiteral("Title");
        w.station.Album = QStringLiteral("Album");
        w.ctx.level.SongChanged = true;
    }
    // A new title, read at once whether or not the provider is polled this second.
    void show(const char *song) {
        w.station.Song = QString::fromLatin1(song);
        w.ctx.media.LiveSongData.Song = w.station.Song;
    }
    World w;
};

TEST_F(TakeOver, LatchesTheTitleOncePerSongAtTheFirstTick) {
    w.tick();
    EXPECT_EQ(w.ctx.media.RecordedSongData, w.station);
    EXPECT_TRUE(w.supervisor.state().Latched);
    // Once the latch time (EncodeDelay \ 1000 + 1 s) has passed while the song plays, a new
    // title without a song change is not taken over.
    w.ticks(6);
    show("Other");
    w.ticks(3);
    EXPECT_EQ(w.ctx.media.RecordedSongData.Song, QStringLiteral("Title"));
}

// A title that changes twice, or a player that shows its file name and a second later its
// tags: within the latch time the final data replace what was taken for the song.
TEST_F(TakeOver, ChangeWithinTheLatchTimeReplacesTheTakenData) {
    w.station.Artist.clear();
    w.station.Song = QStringLiteral("track04.flac");
    w.station.Album.clear();
    w.tick();
    EXPECT_EQ(w.ctx.media.RecordedSongData.Song, QStringLiteral("track04.flac"));
    w.ticks(4);
    w.station.Artist = QStringLiteral("Artist");
    w.station.Song = QStringLiteral("Title");
    w.station.Album = QStringLiteral("Album");
    w.tick();
    EXPECT_EQ(w.ctx.media.RecordedSongData, w.station);
    // The same within the latch time for late album and cover alone.
    w.ctx.media.RecordedSongData.Album.clear();
    w.tick();
    EXPECT_EQ(w.ctx.media.RecordedSongData.Album, QStringLiteral("Album"));
    w.ticks(5);
    show("Later");
    w.tick();
    EXPECT_EQ(w.ctx.media.RecordedSongData.Song, QStringLiteral("Title"));
}

// In silence mode the song's music begins when the pause ends: however long the pause, the
// title shown last before it is the song's.
TEST_F(TakeOver, ChangesDuringThePauseBeforeTheSongReplaceTheTakenData) {
    w.ctx.level.InPause = true;
    w.station.Song = QStringLiteral("Interim");
    w.tick();
    EXPECT_EQ(w.ctx.media.RecordedSongData.Song, QStringLiteral("Interim"));
    w.ticks(20);
    show("Fourth");
    w.tick();
    EXPECT_EQ(w.ctx.media.RecordedSongData.Song, QStringLiteral("Fourth"));
    w.ctx.level.InPause = false; // the music begins
    w.ticks(7);
    show("Fifth");
    w.ticks(2);
    EXPECT_EQ(w.ctx.media.RecordedSongData.Song, QStringLiteral("Fourth"));
    // The song ends; the next title is the next song's, the one before stays as it was.
    w.ctx.level.SongChanged = true;
    w.ctx.level.InPause = true;
    w.tick();
    EXPECT_EQ(w.ctx.media.RecordedSongData.Song, QStringLiteral("Fifth"));
}

// The corrected title is the one the exclude list is asked about.
TEST_F(TakeOver, CorrectedTitleIsCheckedAgainstTheExcludeList) {
    w.engine.wavOpen = true;
    w.view.Click(B::chkStartStop0);
    w.tick();
    EXPECT_TRUE(w.ctx.flags.RecordNow);
    w.engine.excluded = true;
    w.station.Song = QStringLiteral("Excluded");
    w.tick();
    EXPECT_FALSE(w.ctx.flags.RecordNow);
    EXPECT_TRUE(w.ctx.flags.StartWithNextSong);
}

// Where songs end at cuts (media-data changes, fixed times) the data the cut handed over
// are not replaced by the supervisor: a media-data change is a cut of its own.
TEST_F(TakeOver, CutModesLeaveTheDataTheCutHandedOver) {
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        w.ctx.pause.EndOfSongDetection = mode;
        show("Title");
        w.ctx.media.RecordedSongData = w.station;
        w.ctx.media.SongBegunAtCut = true;
        w.ctx.level.SongChanged = true;
        w.tick();
        EXPECT_TRUE(w.supervisor.state().Latched);
        show("Next");
        w.tick();
        EXPECT_EQ(w.ctx.media.RecordedSongData.Song, QStringLiteral("Title"));
    }
}

// The kept song waits for its encoder with its own data: the new song need not wait.
TEST_F(TakeOver, ASongWaitingForItsEncoderKeepsItsOwnData) {
    w.view.encodeTimer = true;
    w.ctx.media.WaitingSongData.Song = QStringLiteral("Kept");
    w.tick();
    EXPECT_EQ(w.ctx.media.RecordedSongData.Song, QStringLiteral("Title"));
    EXPECT_EQ(w.ctx.media.WaitingSongData.Song, QStringLiteral("Kept"));
}

// The song that ended keeps its data, and its keep test its outcome, until its cut closed
// it: the next title and its exclude test wait, however long the search window is.
TEST_F(TakeOver, WaitsForTheCutOfTheSongThatEnded) {
    w.ctx.media.RecordedSongData.Artist = QStringLiteral("Before");
    w.ctx.media.RecordedSongData.Song = QStringLiteral("Ended");
    w.engine.wavOpen = true;
    w.engine.excluded = true;
    w.view.Click(B::chkStartStop0);
    w.ctx.flags.CutPending = true;
    w.ticks(12);
    EXPECT_EQ(w.ctx.media.RecordedSongData.Song, QStringLiteral("Ended"));
    EXPECT_TRUE(w.ctx.flags.RecordNow);
    w.ctx.flags.CutPending = false;
    w.tick();
    EXPECT_EQ(w.ctx.media.RecordedSongData, w.station);
    EXPECT_FALSE(w.ctx.flags.RecordNow);
    EXPECT_TRUE(w.ctx.flags.StartWithNextSong);
}

// Where songs end at cuts, the cut itself hands the marked data over: they count as taken
// over, and the exclude list is asked about them.
TEST_F(TakeOver, DataHandedOverByACutCountAsTakenOver) {
    w.tick();
    w.engine.wavOpen = true;
    w.engine.excluded = true;
    w.view.Click(B::chkStartStop0);
    w.ctx.level.SongChanged = true;
    w.ctx.media.RecordedSongData.Song = QStringLiteral("Next");
    w.ctx.media.SongBegunAtCut = true;
    w.station.Song = QStringLiteral("Next");
    w.tick();
    EXPECT_TRUE(w.supervisor.state().Latched);
    EXPECT_FALSE(w.ctx.media.SongBegunAtCut);
    EXPECT_FALSE(w.ctx.flags.RecordNow);
    EXPECT_TRUE(w.ctx.flags.StartWithNextSong);
}

TEST_F(TakeOver, NeedsATitleThatDiffersFromTheRecordedOne) {
    w.station.Song.clear();
    w.ticks(10);
    EXPECT_FALSE(w.supervisor.state().Latched);
    w.station.Song = QStringLiteral("Title");
    w.ctx.media.RecordedSongData.Artist = QStringLiteral("Artist");
    w.ctx.media.RecordedSongData.Song = QStringLiteral("Title");
    w.tick();
    EXPECT_FALSE(w.supervisor.state().Latched);
}

// A recording that starts in a pause: what is shown before the pause is found belongs to the
// first song, not to the pause, so a title shown later does not rename that song.
TEST_F(TakeOver, BeforeTheFirstSongChangeTheTitleWaitsForTheEncodeDelay) {
    w.ctx.level.SongChanged = false;
    w.ticks(3);
    EXPECT_FALSE(w.supervisor.state().Latched);
    w.ctx.level.SongChanged = true;
    w.tick();
    EXPECT_TRUE(w.supervisor.state().Latched);
    EXPECT_EQ(w.ctx.media.RecordedSongData.Song, QStringLiteral("Title"));
    w.ticks(6);
    show("Next");
    w.ticks(3);
    EXPECT_EQ(w.ctx.media.RecordedSongData.Song, QStringLiteral("Title"));
}

TEST_F(TakeOver, ExcludedSongWhileRecordingWaitsForTheNextSong) {
    w.engine.wavOpen = true;
    w.engine.excluded = true;
    w.view.Click(B::chkStartStop0);
    w.ticks(8);
    EXPECT_FALSE(w.ctx.flags.RecordNow);
    EXPECT_TRUE(w.ctx.flags.StartWithNextSong);
    EXPECT_EQ(w.view.values[B::chkStartStop0], 0);
    EXPECT_EQ(w.view.values[B::chkStartStop1], 1);
    EXPECT_FALSE(w.engine.calls.contains(QStringLiteral("excluded song opens next")));
}

// Taken over in a pause, the excluded song is the one that opens next: it is not kept.
TEST_F(TakeOver, ExcludedSongTakenOverInAPauseIsNotTheNextSong) {
    w.engine.excluded = true;
    w.view.Click(B::chkStartStop0);
    w.ticks(8);
    EXPECT_TRUE(w.ctx.flags.StartWithNextSong);
    EXPECT_TRUE(w.engine.calls.contains(QStringLiteral("excluded song opens next")));
}

TEST_F(TakeOver, ExcludeListIsNotAskedWhileNotRecording) {
    w.engine.excluded = true;
    w.ticks(8);
    EXPECT_FALSE(w.ctx.flags.StartWithNextSong);
}

TEST_F(TakeOver, MalformedExcludeListIsLoggedAndTheSongKept) {
    w.engine.patternError = true;
    w.view.Click(B::chkStartStop0);
    w.ticks(8);
    EXPECT_TRUE(w.ctx.flags.RecordNow);
    EXPECT_TRUE(w.log().contains(QStringLiteral("ERROR\tInvalid pattern string")));
    w.ticks(2);
    EXPECT_EQ(w.supervisor.state().SupervisorTicks, 10);
}

TEST(SongShown, TitleReachesTheCaptionsAndTheTrayTip) {
    World w;
    w.identifySource();
    w.station.StationName = QStringLiteral("Station");
    w.station.Artist = QStringLiteral("Tom & Ann");
    w.station.Song = QStringLiteral("Song");
    w.station.Album = QStringLiteral("Album");
    w.tick();
    EXPECT_EQ(w.view.labels, (SongLabels{QStringLiteral("Station"), QStringLiteral("Tom & Ann"),
                                         QStringLiteral("Song"), QStringLiteral("Album")}));
    ASSERT_EQ(w.view.titles.size(), 1);
    const SongTitle &t = w.view.titles[0];
    EXPECT_EQ(t.TrayTip, QStringLiteral("Tom &&& Ann:\r\nSong\r\nAlbum"));
    EXPECT_EQ(t.MainCaption, QStringLiteral("Sonvale \u00b7 Tom & Ann \u00b7 Song"));
    EXPECT_EQ(t.QuickButtonsCaption, QStringLiteral("Tom & Ann \u00b7 Song"));
    EXPECT_EQ(t.CoverArtist, QStringLiteral("Tom & Ann"));
    EXPECT_EQ(t.CoverSong, QStringLiteral("Song"));
    w.ticks(2);
    EXPECT_EQ(w.view.titles.size(), 1); // shown again only when a label changes
    EXPECT_EQ(w.view.providerCaption, QStringLiteral(" Radio One "));
}

TEST(SongShown, WithoutTitleTheProgramIsShown) {
    World w;
    w.identifySource();
    w.station.StationName = QStringLiteral("Station");
    w.tick();
    ASSERT_EQ(w.view.titles.size(), 1);
    EXPECT_EQ(w.view.titles[0], (SongTitle{QStringLiteral("Sonvale by Bremwick"), QStringLiteral("No title"),
                                           QStringLiteral("No title"), QStringLiteral("Sonvale by"),
                                           QStringLiteral("Bremwick")}));
    EXPECT_EQ(w.view.timeRemainingCleared, 1);
}

TEST(SongShown, TrayTipIsCutTo63Characters) {
    World w;
    w.identifySource();
    w.station.Artist = QString(50, u'a');
    w.station.Song = QString(50, u's');
    w.tick();
    ASSERT_EQ(w.view.titles.size(), 1);
    EXPECT_EQ(w.view.titles[0].TrayTip, QString(50, u'a') + QStringLiteral(":\r\n") + QString(10, u's'));
}

TEST(FlagsMirrored, EngineChangesReachTheBoxesAndTheirHandlers) {
    World w;
    w.identifySource();
    w.ctx.flags.RecordNow = true; // StartWithNextSong became RecordNow at a song end
    w.tick();
    EXPECT_EQ(w.view.values[B::chkStartStop0], 1);
    EXPECT_TRUE(w.view.enabled[B::chkStopRecording0]);
    EXPECT_TRUE(w.view.skipEnabled);
    EXPECT_EQ(w.view.recordCaption, QStringLiteral("Stop"));
    w.ctx.flags.StopAtEndOfSong = true;
    w.tick();
    EXPECT_EQ(w.view.values[B::chkStopRecording0], 1);
    w.ctx.flags.StopAtEndOfSong = false; // the song ended: both cleared by the engine
    w.ctx.flags.RecordNow = false;
    w.ticks(3);
    EXPECT_EQ(w.view.values[B::chkStartStop0], 0);
    EXPECT_EQ(w.view.values[B::chkStopRecording0], 0);
    EXPECT_FALSE(w.view.enabled[B::chkStopRecording0]);
    EXPECT_EQ(w.view.recordCaption, QStringLiteral("Record"));
    EXPECT_EQ(w.view.recordingStates, QList<int>({1, 0})); // shown only when it changes
}

TEST(FlagsMirrored, WaitingForTheNextSongShowsItsOwnState) {
    World w;
    w.ctx.flags.StartWithNextSong = true;
    w.tick();
    EXPECT_EQ(w.view.values[B::chkStartStop1], 1);
    EXPECT_EQ(w.view.recordingStates, QList<int>({2}));
}

// The whole report is in the language chosen, the lost milliseconds included.
TEST(LostBuffers, ReportIsInTheChosenLanguage) {
    const struct {
        const char *language;
        const char16_t *text;
    } cases[] = {
        {"english",
         u"30 recording buffers were in use at once; some sound may be lost. (650 ms of sound lost)"},
        {"deutsch",
         u"30 Aufnahmepuffer waren gleichzeitig belegt; etwas Ton kann verloren sein. (650 ms Ton verloren)"},
    };
    for (const auto &c : cases) {
        World w;
        fw::SetLanguageFolder(QStringLiteral(SONVALE_SOURCE_DIR "/data"));
        fw::Language() = QString::fromLatin1(c.language);
        fw::ReleaseLocalizer();
        w.capture.MaxBuffersInUse = 30;
        w.capture.LostStretches = 1;
        w.capture.LostFrames = 28665;
        w.tick();
        EXPECT_EQ(w.view.status[1], QString::fromUtf16(c.text)) << c.language;
    }
}

// All slots in use is shown and restarts the statistic, but only lost sound is reported.
TEST(LostBuffers, OnlySoundReallyLostIsReportedWithItsMilliseconds) {
    World w;
    w.capture.MaxBuffersInUse = 28;
    w.tick();
    EXPECT_EQ(w.view.maxBuffers, QStringLiteral("28"));
    EXPECT_EQ(w.capture.MaxBuffersInUse, 28);
    w.capture.MaxBuffersInUse = 81; // a stall the backlog bridged
    w.tick();
    EXPECT_EQ(w.view.maxBuffers, QStringLiteral("81"));
    EXPECT_EQ(w.capture.MaxBuffersInUse, 0);
    EXPECT_TRUE(w.log().isEmpty()) << w.log().join(u'|').toStdString();

    w.capture.MaxBuffersInUse = 30;
    w.capture.LostStretches = 1;
    w.capture.LostFrames = 28665; // 650 ms at 44.1 kHz
    w.tick();
    EXPECT_EQ(w.view.status[1], QStringLiteral("lost buffers 30 (650 ms lost)"));
    EXPECT_EQ(w.log(), QStringList({QStringLiteral("ERROR\tlost buffers 30 (650 ms lost)")}));
    EXPECT_EQ(w.capture.MaxBuffersInUse, 0);
    EXPECT_EQ(w.capture.LostFrames, 0u);
    EXPECT_EQ(w.capture.LostStretches, 0u);
}

TEST(FixedTime, CutsEveryEndOfSongTimerTicks) {
    World w;
    w.ctx.media.ProvidersEnable = false;
    w.ctx.pause.EndOfSongDetection = 2;
    w.capture.AudioWriteIndex = 123;
    w.ticks(299);
    EXPECT_FALSE(w.ctx.flags.CutPending);
    w.tick();
    EXPECT_TRUE(w.ctx.flags.CutPending);
    EXPECT_TRUE(w.ctx.level.SongChanged);
    EXPECT_EQ(w.capture.AudioMarkIndex, 123);
    w.ctx.flags.CutPending = false;
    w.ticks(299);
    EXPECT_FALSE(w.ctx.flags.CutPending);
    w.tick();
    EXPECT_TRUE(w.ctx.flags.CutPending);
}

TEST(FixedTime, SongTimeLoweredBelowTheCountCutsAtOnce) {
    World w;
    w.ctx.pause.EndOfSongDetection = 2;
    w.ticks(150);
    w.ctx.settings.EndOfSongTimer = 100; // another source's settings
    w.tick();
    EXPECT_TRUE(w.ctx.flags.CutPending);
    EXPECT_EQ(w.supervisor.state().FixedTimeCount, 0);
}

TEST(EncodeTimer, OneShotStartsTheEncoder) {
    World w;
    w.view.encodeTimer = true;
    w.supervisor.tmrEncodeFile_Timer();
    EXPECT_FALSE(w.view.encodeTimer);
    EXPECT_EQ(w.engine.encodes, 1);
}

TEST(EncodeTimer, EncoderErrorIsLoggedAndTheProgramGoesOn) {
    World w;
    w.engine.encodeError = true;
    w.view.encodeTimer = true;
    w.supervisor.tmrEncodeFile_Timer();
    EXPECT_FALSE(w.view.encodeTimer);
    EXPECT_EQ(w.log(), QStringList({QStringLiteral("ERROR\tencoder template missing")}));
    w.tick();
    EXPECT_EQ(w.view.unloads, 0);
    EXPECT_EQ(w.engine.audioWrites, 1);
}

} // namespace
} // namespace rec::testing
