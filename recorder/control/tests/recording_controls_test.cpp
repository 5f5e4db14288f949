// The recording controls: click sequences and the states they leave, the captions, the
// timed recording's minutes and the fixed-time restart and cut.
#include "supervisor_world.h"

#include <gtest/gtest.h>

namespace rec::testing {
namespace {

enum Action { Now, Next, StopEnd, StopAfter, RecordButton, Quick, Skip };

void Do(World &w, Action a) {
    switch (a) {
    case Now:
        w.view.Click(B::chkStartStop0);
        break;
    case Next:
        w.view.Click(B::chkStartStop1);
        break;
    case StopEnd:
        w.view.Click(B::chkStopRecording0);
        break;
    case StopAfter:
        w.view.Click(B::chkStopRecording1);
        break;
    case RecordButton:
        w.controls.cmdStartStop_Click();
        break;
    case Quick:
        w.controls.cmdQuickRecord_Click();
        break;
    case Skip:
        w.controls.cmdSkipThisRecording_Click();
        break;
    }
}

// The four boxes as "<Now><Next><StopEnd><StopAfter>".
QString Boxes(const World &w) {
    QString s;
    for (B b : {B::chkStartStop0, B::chkStartStop1, B::chkStopRecording0, B::chkStopRecording1})
        s += QString::number(w.view.values.at(b));
    return s;
}

// What every click must leave true.
void ExpectInvariants(const World &w, const QString &label) {
    const FakeView &v = w.view;
    const engine::RecordingFlags &f = w.ctx.flags;
    SCOPED_TRACE(label.toStdString());
    EXPECT_FALSE(v.values.at(B::chkStartStop0) && v.values.at(B::chkStartStop1));
    EXPECT_FALSE(v.values.at(B::chkStopRecording0) && v.values.at(B::chkStopRecording1));
    EXPECT_EQ(f.RecordNow, v.values.at(B::chkStartStop0) == 1);
    EXPECT_EQ(f.StartWithNextSong, v.values.at(B::chkStartStop1) == 1);
    EXPECT_EQ(f.StopAtEndOfSong, v.values.at(B::chkStopRecording0) == 1);
    EXPECT_EQ(v.enabled.at(B::chkStopRecording0), f.RecordNow);
    EXPECT_EQ(v.enabled.at(B::chkStopRecording1), f.RecordNow || f.StartWithNextSong);
    if (!f.RecordNow && !f.StartWithNextSong) {
        EXPECT_EQ(v.values.at(B::chkStopRecording1), 0);
    }
    EXPECT_EQ(v.periodEnabled, v.values.at(B::chkStopRecording1) == 0);
    EXPECT_EQ(v.skipEnabled, w.ctx.media.ProvidersEnable && f.RecordNow);
    EXPECT_EQ(v.recordCaption, f.RecordNow ? QStringLiteral("Stop") : QStringLiteral("Record"));
    EXPECT_EQ(v.recordShowsStop, f.RecordNow);
}

TEST(RecordingControls, ClickSequencesKeepTheBoxesAndFlagsInStep) {
    struct Case {
        std::vector<Action> actions;
        const char *boxes;
    };
    const Case cases[] = {
        {{Now}, "1000"},
        {{Now, Now}, "0000"},
        {{Next}, "0100"},
        {{Next, Now}, "1000"},
        {{Now, Next}, "0100"},
        {{Now, StopEnd}, "1010"},
        {{Now, StopEnd, Now}, "0000"},
        {{Now, StopAfter}, "1001"},
        {{Now, StopAfter, StopEnd}, "1010"},
        {{Now, StopEnd, StopAfter}, "1001"},
        {{Next, StopAfter}, "0101"}, // armed countdown while waiting
        {{Next, StopAfter, Next}, "0000"},
        {{Now, StopEnd, Next}, "0100"}, // waiting: no stop at end of song
        {{Now, StopAfter, Next}, "0101"},
        {{Quick}, "1010"},
        {{RecordButton}, "1000"},
        {{RecordButton, RecordButton}, "0000"},
        {{Now, Skip}, "0100"},
        {{Quick, Skip}, "0100"},
        {{Next, RecordButton}, "1000"},
    };
    for (const Case &c : cases) {
        World w;
        QString label;
        for (Action a : c.actions) {
            Do(w, a);
            label += QString::number(a);
            ExpectInvariants(w, label);
        }
        EXPECT_EQ(Boxes(w), QString::fromLatin1(c.boxes)) << label.toStdString();
    }
}

TEST(RecordingControls, SkipStaysDisabledWhileMediaDataAreOff) {
    World w;
    w.ctx.media.ProvidersEnable = false;
    Do(w, Now);
    EXPECT_TRUE(w.ctx.flags.RecordNow);
    EXPECT_FALSE(w.view.skipEnabled);
}

TEST(RecordingControls, MinutesLabelFollowsTheNextSongBox) {
    World w;
    w.view.enabled[B::chkStartStop1] = false; // a newly chosen device failed to open
    Do(w, Now);
    EXPECT_FALSE(w.view.stopLabelEnabled);
    w.view.enabled[B::chkStartStop1] = true;
    Do(w, Now);
    EXPECT_TRUE(w.view.stopLabelEnabled);
}

TEST(TimedRecording, CheckingStopAfterArmsTheCountdownFromTheMinutes) {
    World w;
    w.view.periodText = QStringLiteral("90");
    Do(w, Now);
    Do(w, StopAfter);
    EXPECT_EQ(w.ctx.settings.StopAfter, 5400);
    EXPECT_FALSE(w.view.periodEnabled);
    Do(w, StopEnd);
    EXPECT_EQ(w.ctx.settings.StopAfter, 0);
    EXPECT_EQ(w.view.values[B::chkStopRecording1], 0);
    EXPECT_TRUE(w.view.periodEnabled);
}

TEST(TimedRecording, PeriodWithoutSecondsIsRefused) {
    for (const QString &text : {QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("")}) {
        World w;
        w.view.periodText = text;
        Do(w, Now);
        Do(w, StopAfter);
        EXPECT_EQ(w.view.values[B::chkStopRecording1], 0) << text.toStdString();
        EXPECT_EQ(w.ctx.settings.StopAfter, 0);
        ASSERT_EQ(w.view.boxes.size(), 1);
        EXPECT_EQ(w.view.boxes[0].text, QStringLiteral("zero period"));
        EXPECT_EQ(w.view.boxes[0].style, kMsgExclamation);
        ExpectInvariants(w, text);
    }
}

TEST(TimedRecording, ValidatedMinutesSetTheCountdown) {
    World w;
    w.view.periodText = QStringLiteral("90");
    EXPECT_FALSE(w.controls.txtRecordingPeriod_Validate());
    EXPECT_EQ(w.ctx.settings.StopAfter, 5400);
    w.view.refusePeriod = true;
    w.view.periodText = QStringLiteral("2000");
    EXPECT_TRUE(w.controls.txtRecordingPeriod_Validate());
    EXPECT_EQ(w.ctx.settings.StopAfter, 5400);
}

TEST(TimedRecording, TwoMinutesCountDownWhileRecordingAndStopWithTheSong) {
    for (bool quitAfter : {false, true}) {
        World w;
        w.engine.wavOpen = true; // the time runs out inside a song
        w.ctx.settings.QuitAfterRecording = quitAfter;
        w.view.periodText = QStringLiteral("2");
        Do(w, Now);
        Do(w, StopAfter);
        w.ticks(60);
        EXPECT_EQ(w.view.periodText, QStringLiteral("1"));
        w.ticks(59);
        EXPECT_EQ(w.view.values[B::chkStopRecording0], 0);
        w.tick();
        EXPECT_EQ(w.view.periodText, QStringLiteral("0"));
        EXPECT_EQ(w.view.values[B::chkStopRecording0], 1);
        EXPECT_EQ(w.view.values[B::chkStopRecording1], 0);
        EXPECT_TRUE(w.ctx.flags.StopAtEndOfSong);
        EXPECT_TRUE(w.ctx.flags.RecordNow);
        EXPECT_EQ(w.ctx.flags.QuitWhenDone, quitAfter);
        ExpectInvariants(w, QStringLiteral("end of countdown"));
    }
}

TEST(TimedRecording, TimeRunningOutInAPauseEndsTheRecordingAtOnce) {
    for (bool quitAfter : {false, true}) {
        World w;
        w.ctx.settings.QuitAfterRecording = quitAfter;
        w.view.periodText = QStringLiteral("1");
        Do(w, Now);
        Do(w, StopAfter);
        w.ticks(59);
        EXPECT_TRUE(w.ctx.flags.RecordNow);
        w.tick(); // no song is open: none will end to stop the recording
        EXPECT_EQ(Boxes(w), QStringLiteral("0000"));
        EXPECT_FALSE(w.ctx.flags.RecordNow);
        EXPECT_FALSE(w.ctx.flags.StopAtEndOfSong);
        EXPECT_EQ(w.ctx.flags.QuitWhenDone, quitAfter);
        ExpectInvariants(w, QStringLiteral("end of countdown in a pause"));
    }
}

// Where songs end at cuts, the song plays in the ring before its file opens: it still ends
// at its cut, as the time ran out while it played.
TEST(TimedRecording, TimeRunningOutBeforeTheRingOpensTheSongsFileStopsWithThatSong) {
    for (int mode : {1, 2}) {
        World w;
        w.ctx.pause.EndOfSongDetection = std::int16_t(mode);
        w.view.periodText = QStringLiteral("1");
        Do(w, Now);
        Do(w, StopAfter);
        w.ticks(60);
        EXPECT_TRUE(w.ctx.flags.RecordNow) << mode;
        EXPECT_TRUE(w.ctx.flags.StopAtEndOfSong) << mode;
    }
}

TEST(TimedRecording, CountdownStandsStillWhileWaitingForTheNextSong) {
    World w;
    w.view.periodText = QStringLiteral("2");
    Do(w, Next);
    Do(w, StopAfter);
    w.ticks(100);
    EXPECT_EQ(w.ctx.settings.StopAfter, 120);
    EXPECT_EQ(w.view.periodText, QStringLiteral("2"));
}

struct FixedTimeControls : ::testing::Test {
    void SetUp() override {
        w.ctx.pause.EndOfSongDetection = 2;
        w.capture.AudioWriteIndex = 77;
        w.supervisor.state().FixedTimeCount = 50;
    }
    World w;
};

TEST_F(FixedTimeControls, SwitchingOnStartsTheTimedSongNow) {
    Do(w, Now);
    EXPECT_EQ(w.engine.calls, QStringList({QStringLiteral("close(RecordNow=0)"), QStringLiteral("restart")}));
    EXPECT_EQ(w.capture.AudioReadIndex, 77);
    EXPECT_EQ(w.supervisor.state().FixedTimeCount, 0);
    EXPECT_TRUE(w.ctx.flags.RecordNow);
}

TEST_F(FixedTimeControls, SwitchingOffKeepsWhatWasRecordedAsASong) {
    Do(w, Now);
    w.capture.AudioWriteIndex = 120;
    w.supervisor.state().FixedTimeCount = 40;
    Do(w, Now);
    EXPECT_EQ(w.engine.calls, QStringList({QStringLiteral("close(RecordNow=0)"), QStringLiteral("restart"),
                                           QStringLiteral("cut(RecordNow=1)")}));
    EXPECT_EQ(w.capture.AudioMarkIndex, 120);
    EXPECT_EQ(w.supervisor.state().FixedTimeCount, 0);
    EXPECT_FALSE(w.ctx.flags.RecordNow);
}

TEST_F(FixedTimeControls, SkipGivesTheSongUpInsteadOfKeepingIt) {
    Do(w, Now);
    Do(w, Skip);
    EXPECT_EQ(w.engine.calls, QStringList({QStringLiteral("close(RecordNow=0)"), QStringLiteral("restart")}));
    EXPECT_FALSE(w.ctx.flags.RecordNow);
    EXPECT_TRUE(w.ctx.flags.StartWithNextSong);
    ExpectInvariants(w, QStringLiteral("skip"));
}

TEST_F(FixedTimeControls, OneRestartWhenRecordingReplacesWaiting) {
    Do(w, Next);
    EXPECT_TRUE(w.engine.calls.isEmpty()); // nothing was being recorded
    Do(w, Now);
    EXPECT_EQ(w.engine.calls, QStringList({QStringLiteral("close(RecordNow=0)"), QStringLiteral("restart")}));
}

TEST_F(FixedTimeControls, EngineStartingTheNextSongIsNotRestarted) {
    Do(w, Next);
    w.ctx.flags.StartWithNextSong = false; // a timed song ended: StartWithNextSong became RecordNow
    w.ctx.flags.RecordNow = true;
    w.tick();
    EXPECT_EQ(w.view.values[B::chkStartStop0], 1);
    EXPECT_TRUE(w.engine.calls.isEmpty());
    EXPECT_TRUE(w.ctx.flags.RecordNow);
}

} // namespace
} // namespace rec::testing
