// Silence supervision: reported once per silence, a recording that runs into it waits for the
// next song, the station may be restarted, and a long silence gives the recording up or, with
// "-dontask", ends the program.
#include "supervisor_world.h"

#include <gtest/gtest.h>

namespace rec::testing {
namespace {

struct Silence : ::testing::Test {
    void SetUp() override {
        w.identifySource();
        w.ticks(2); // past the start-up tick
        w.view.Click(B::chkStartStop0);
        w.engine.wavOpen = true;
    }
    World w;
};

TEST_F(Silence, ReportedOnceAndTheRecordingWaitsForTheNextSong) {
    w.silentTicks(59);
    EXPECT_TRUE(w.view.status.value(1).isEmpty());
    EXPECT_TRUE(w.ctx.flags.RecordNow);
    w.silentTicks(1);
    EXPECT_EQ(w.view.status[1], QStringLiteral("silence 60"));
    EXPECT_EQ(w.view.values[B::chkStartStop1], 1);
    EXPECT_EQ(w.view.values[B::chkStartStop0], 0);
    EXPECT_TRUE(w.ctx.flags.StartWithNextSong);
    // A signal now keeps the song the silence set waiting, as it keeps any song in progress.
    EXPECT_TRUE(w.ctx.flags.SongWaitsAfterSilence);
    engine::RecordingFlags signalled = w.ctx.flags;
    signalled.KeepSongInProgress();
    EXPECT_TRUE(signalled.RecordNow);
    EXPECT_FALSE(signalled.StartWithNextSong);
    w.silentTicks(10);
    EXPECT_EQ(w.view.status[1], QStringLiteral("silence 70"));
    EXPECT_EQ(w.log(), QStringList({QStringLiteral("INFO\tsilence 60")}));

    w.ctx.level.SilenceDuration = 0;
    w.ctx.flags.CaptureToFile = false;
    w.tick();
    EXPECT_TRUE(w.view.status[1].isEmpty());
    EXPECT_EQ(w.log(),
              QStringList({QStringLiteral("INFO\tsilence 60"), QStringLiteral("INFO\tsound again")}));
    EXPECT_TRUE(w.ctx.flags.CaptureToFile);
    w.ticks(3);
    EXPECT_EQ(w.log().size(), 2);
}

TEST_F(Silence, LongSilenceGivesTheRecordingUpOnceEvenWhileItsBoxStaysOpen) {
    w.view.holdBoxes = true; // the box opens after the tick; ticks go on under it
    w.silentTicks(300);
    EXPECT_EQ(w.engine.calls, QStringList({QStringLiteral("discard")}));
    EXPECT_FALSE(w.ctx.flags.CaptureToFile);
    const int writes = w.engine.audioWrites;
    w.silentTicks(3);
    EXPECT_EQ(w.engine.audioWrites, writes + 3);
    w.view.closeHeldBoxes();
    ASSERT_EQ(w.view.boxes.size(), 1);
    EXPECT_EQ(w.view.boxes[0].text, QStringLiteral("recording stopped after 5 min"));
    EXPECT_EQ(w.view.boxes[0].style, kMsgExclamation);
    EXPECT_EQ(w.view.values[B::chkStartStop0], 0);
    w.silentTicks(100);
    w.view.closeHeldBoxes();
    EXPECT_EQ(w.view.boxes.size(), 1);
    EXPECT_EQ(w.log(), QStringList({QStringLiteral("INFO\tsilence 60"),
                                    QStringLiteral("INFO\tsong.wav\tdeleted: no sound for too long"),
                                    QStringLiteral("ERROR\tstopped after 5 min")}));
    EXPECT_EQ(w.view.unloads, 0);

    // Sound again, then a second long silence: reported and given up once more.
    w.ctx.level.SilenceDuration = 0;
    w.tick();
    EXPECT_TRUE(w.ctx.flags.CaptureToFile);
    w.silentTicks(300);
    w.view.closeHeldBoxes();
    EXPECT_EQ(w.view.boxes.size(), 2);
}

TEST_F(Silence, LongSilenceWithDontAskEndsTheProgram) {
    w.view.dontAsk = true;
    w.silentTicks(299);
    const int writes = w.engine.audioWrites;
    w.silentTicks(1);
    EXPECT_EQ(w.view.unloads, 1);
    EXPECT_TRUE(w.view.boxes.isEmpty());
    EXPECT_EQ(w.engine.calls, QStringList({QStringLiteral("discard")}));
    EXPECT_EQ(w.log().last(), QStringLiteral("ERROR\tstopped after 5 min"));
    EXPECT_EQ(w.engine.audioWrites, writes); // the tick ended there
    w.silentTicks(5);
    EXPECT_EQ(w.view.unloads, 1);
    EXPECT_EQ(w.engine.audioWrites, writes);
}

TEST_F(Silence, WindowClosedUnderTheBoxLeavesTheRecordingBoxAlone) {
    w.view.holdBoxes = true;
    w.silentTicks(299);
    w.engine.wavOpen = false;
    w.view.Click(B::chkStartStop0); // recording again, nothing written yet
    w.silentTicks(1);
    w.supervisor.Stop();
    const int writes = w.engine.audioWrites;
    w.view.closeHeldBoxes();
    EXPECT_EQ(w.view.boxes.size(), 1);
    EXPECT_EQ(w.view.values[B::chkStartStop0], 1); // left as it was
    w.silentTicks(3);
    EXPECT_EQ(w.engine.audioWrites, writes);
}

TEST_F(Silence, StationIsRestartedEveryInfoAfterSilenceSeconds) {
    w.ctx.settings.RestartRadioIfSilent = true;
    w.silentTicks(59);
    EXPECT_EQ(w.provider()->restarts, 0);
    w.silentTicks(121);
    EXPECT_EQ(w.provider()->restarts, 3); // at 60, 120 and 180 seconds
    EXPECT_EQ(w.view.values[B::chkStartStop1], 1);
}

TEST_F(Silence, NoRestartWhileTheAssistantRunsOrNothingIsArmed) {
    w.ctx.settings.RestartRadioIfSilent = true;
    w.ctx.AssistantActive = true;
    w.silentTicks(60);
    EXPECT_EQ(w.provider()->restarts, 0);
    w.ctx.AssistantActive = false;
    w.view.Click(B::chkStartStop1); // nothing armed any more
    w.silentTicks(60);
    EXPECT_EQ(w.provider()->restarts, 0);
}

TEST_F(Silence, LoadingStationPageOrIgnoredSilenceIsNotReported) {
    w.view.pageLoading = true;
    w.silentTicks(70);
    EXPECT_TRUE(w.log().isEmpty());
    w.view.pageLoading = false;
    w.ctx.pause.IgnoreSilence = true;
    w.silentTicks(10);
    EXPECT_TRUE(w.log().isEmpty());
    EXPECT_TRUE(w.ctx.flags.RecordNow);
}

TEST_F(Silence, ReportStaysWhileAStationPageLoads) {
    w.silentTicks(60);
    w.view.pageLoading = true;
    w.ctx.level.SilenceDuration = 0;
    w.tick();
    EXPECT_EQ(w.view.status[1], QStringLiteral("silence 60"));
    EXPECT_TRUE(w.supervisor.state().SilenceReported);
}

TEST_F(Silence, InfoAfterSilenceBelowOneCountsAsOne) {
    w.ctx.settings.InfoAfterSilence = 0;
    w.ctx.settings.RestartRadioIfSilent = true;
    w.silentTicks(1);
    EXPECT_EQ(w.view.status[1], QStringLiteral("silence 1"));
    EXPECT_EQ(w.provider()->restarts, 1);
}

TEST(DiscardRecording, StopsCaptureToFileAndDeletesAnOpenRecording) {
    World w;
    w.ctx.flags.CaptureToFile = true;
    w.supervisor.DiscardRecording();
    EXPECT_FALSE(w.ctx.flags.CaptureToFile);
    EXPECT_TRUE(w.engine.calls.isEmpty());
    w.engine.wavOpen = true;
    w.supervisor.DiscardRecording();
    EXPECT_EQ(w.engine.calls, QStringList({QStringLiteral("discard")}));
    // The log says which recording was given up, and why.
    EXPECT_EQ(w.log(), QStringList({QStringLiteral("INFO\tsong.wav\tdeleted: no sound for too long")}));
}

} // namespace
} // namespace rec::testing
