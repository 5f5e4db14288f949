// The minute checks: free space of the temporary and music folders stops the recording at
// the end of the song when low; an unreadable figure and a failing update check are logged
// and shown while the recording goes on.
#include "supervisor_world.h"

#include "base/datetime.h"
#include "base/errors.h"

#include <gtest/gtest.h>

namespace rec::testing {
namespace {

const QString kTemp = QStringLiteral("/data/temp");
const QString kMusic = QStringLiteral("/data/music");

struct MinuteChecks : ::testing::Test {
    void SetUp() override {
        w.identifySource();
        w.ticks(2);
        w.view.Click(B::chkStartStop0);
    }
    void setSpace(double tempMb, double musicMb, bool oneDisk) {
        w.space.space[kTemp] = FakeFreeSpace::Megabytes(tempMb, QStringLiteral("disk1"));
        w.space.space[kMusic] =
            FakeFreeSpace::Megabytes(musicMb, oneDisk ? QStringLiteral("disk1") : QStringLiteral("disk2"));
    }
    // Runs up to and including the next minute check.
    void nextMinute() { w.ticks(60 - w.supervisor.state().MinutePhase); }
    World w;
};

TEST_F(MinuteChecks, FirstRunOnTheSixtiethProcessedTick) {
    w.ticks(57);
    EXPECT_EQ(w.space.reads, 0);
    w.tick();
    EXPECT_EQ(w.space.reads, 2);
    w.ticks(59);
    EXPECT_EQ(w.space.reads, 2);
    w.tick();
    EXPECT_EQ(w.space.reads, 4);
}

TEST_F(MinuteChecks, OneDiskBelowBothLimitsTogetherStopsWithTheSong) {
    setSpace(500, 500, true);
    nextMinute();
    EXPECT_EQ(w.view.values[B::chkStopRecording0], 1);
    EXPECT_TRUE(w.ctx.flags.StopAtEndOfSong);
    EXPECT_TRUE(w.ctx.flags.QuitRequested);
    EXPECT_TRUE(w.ctx.flags.RecordNow);
    EXPECT_EQ(w.view.status[1], QStringLiteral("low disk"));
    EXPECT_EQ(w.supervisor.state().DeferredInfo, 833);
}

TEST_F(MinuteChecks, TwoDisksAreTestedEachAgainstItsOwnLimit) {
    struct Case {
        double temp, music;
        bool oneDisk;
        int deferred;
        const char *status;
    };
    const Case cases[] = {
        {500, 500, false, 0, ""}, // equal amounts on two disks
        {200, 5000, false, 834, "low temp"},
        {5000, 300, false, 835, "low music"},
        {200, 100, false, 835, "low music"},   // both low: the music notice stays
        {300.5, 5000, false, 834, "low temp"}, // 300.5 MB counts as 300 (halves to even)
        {301.5, 5000, false, 0, ""},           // ... and 301.5 as 302
        {700, 700, true, 0, ""},               // one disk above both limits together
    };
    for (const Case &c : cases) {
        World w2;
        w2.space.space[kTemp] = FakeFreeSpace::Megabytes(c.temp, QStringLiteral("disk1"));
        w2.space.space[kMusic] =
            FakeFreeSpace::Megabytes(c.music, c.oneDisk ? QStringLiteral("disk1") : QStringLiteral("disk2"));
        w2.ctx.flags.CaptureToFile = true;
        w2.ticks(60);
        EXPECT_EQ(w2.supervisor.state().DeferredInfo, c.deferred) << c.temp << " / " << c.music;
        EXPECT_EQ(w2.view.status.value(1), QString::fromLatin1(c.status)) << c.temp << " / " << c.music;
        EXPECT_EQ(w2.ctx.flags.QuitRequested, c.deferred != 0);
    }
}

// Low space disarms a timed recording; a program that was to end with it ends with the song
// instead (it would wait for a countdown that no longer runs). Without a timed recording, or
// without "quit after", it goes on as before.
TEST(LowSpace, ATimedRunThatWasToQuitQuitsAfterTheSong) {
    struct Case {
        bool timed, quitAfter, quits;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        World w;
        w.space.space[kTemp] = FakeFreeSpace::Megabytes(100, QStringLiteral("disk1"));
        w.space.space[kMusic] = FakeFreeSpace::Megabytes(100, QStringLiteral("disk1"));
        w.ctx.settings.QuitAfterRecording = c.quitAfter;
        w.ctx.flags.CaptureToFile = true;
        w.ticks(2);
        w.view.Click(B::chkStartStop0);
        if (c.timed) {
            w.view.periodText = QStringLiteral("30");
            w.view.Click(B::chkStopRecording1);
        }
        w.ticks(58);
        EXPECT_EQ(w.supervisor.state().DeferredInfo, 833);
        EXPECT_TRUE(w.ctx.flags.StopAtEndOfSong);
        EXPECT_EQ(w.view.values[B::chkStopRecording1], 0);
        EXPECT_EQ(w.ctx.flags.QuitWhenDone, c.quits) << c.timed << c.quitAfter;
    }
}

TEST_F(MinuteChecks, LowSpaceIsNotTestedWhileTheRecordingAlreadyStopsOrNothingIsWritten) {
    setSpace(100, 100, false);
    w.view.Click(B::chkStopRecording0);
    nextMinute();
    EXPECT_EQ(w.supervisor.state().DeferredInfo, 0);
    w.view.Click(B::chkStopRecording0);
    w.ctx.flags.CaptureToFile = false;
    nextMinute();
    EXPECT_EQ(w.supervisor.state().DeferredInfo, 0);
    EXPECT_FALSE(w.ctx.flags.QuitRequested);
}

// After a full disk, capture to file stays off (a new source or sound after a silence does not
// switch it on) until a minute check finds more than LowTempSpace free: then it is on again, a
// recording the disk stopped goes on with the next song, and the log and status line say so.
// Not when the run or the recording is to end with its song anyway.
TEST(DiskFull, AMinuteCheckWithSpaceAgainResumesWithTheNextSong) {
    struct Case {
        double tempMb;
        bool recording, quitting, resumes;
    };
    const Case cases[] = {
        {301, true, false, true},   // above the limit
        {300, true, false, false},  // at the limit
        {5000, false, false, true}, // nothing was being recorded: capture only
        {5000, true, true, false},  // the run ends with this song
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.tempMb << " MB, recording " << c.recording << ", quitting " << c.quitting);
        World w;
        w.space.space[kTemp] = FakeFreeSpace::Megabytes(c.tempMb, QStringLiteral("disk1"));
        w.identifySource();
        w.ticks(2);
        if (c.recording) w.view.Click(B::chkStartStop0);
        w.ctx.flags.QuitRequested = c.quitting;
        w.ctx.flags.CaptureToFile = false;
        w.ctx.flags.DiskFull = true;
        w.ctx.flags.SwitchCaptureToFileOn();
        EXPECT_FALSE(w.ctx.flags.CaptureToFile);
        w.ticks(57);
        EXPECT_TRUE(w.engine.calls.isEmpty());
        w.tick();
        EXPECT_EQ(w.ctx.flags.CaptureToFile, c.resumes);
        EXPECT_EQ(w.ctx.flags.DiskFull, !c.resumes);
        if (!c.resumes) {
            EXPECT_TRUE(w.engine.calls.isEmpty());
            continue;
        }
        EXPECT_EQ(w.engine.calls, QStringList{QStringLiteral("resume after full disk")});
        EXPECT_FALSE(w.ctx.flags.RecordNow);
        EXPECT_EQ(w.ctx.flags.StartWithNextSong, c.recording);
        const QString text = QStringLiteral("space again %1").arg(qint64(c.tempMb));
        EXPECT_EQ(w.view.status[1], text);
        EXPECT_TRUE(w.log().contains(QStringLiteral("INFO\t") + text)) << w.log().join(u'\n').toStdString();
    }
}

// The user switching recording on tries the disk again at once; boxes set by the program
// itself, or switching off, do not.
TEST(DiskFull, TheUserSwitchingRecordingOnResumesCapture) {
    for (const B box : {B::chkStartStop0, B::chkStartStop1}) {
        World w;
        w.identifySource();
        w.ticks(2);
        w.view.Click(B::chkStartStop0);
        w.ctx.flags.CaptureToFile = false;
        w.ctx.flags.DiskFull = true;
        w.view.Click(B::chkStartStop0); // off
        EXPECT_TRUE(w.engine.calls.isEmpty());
        w.view.Click(box); // on again
        EXPECT_EQ(w.engine.calls, QStringList{QStringLiteral("resume after full disk")});
        EXPECT_TRUE(w.ctx.flags.CaptureToFile);
        EXPECT_FALSE(w.ctx.flags.DiskFull);
    }
}

// Recording goes on while the box is open; closing it ends the program, and no further
// check runs meanwhile.
TEST_F(MinuteChecks, UnreadableFreeSpaceEndsTheProgramAfterItsBox) {
    w.view.holdBoxes = true;
    w.ctx.settings.NextUpdateCheck = 0;
    w.space.space.remove(kMusic);
    nextMinute();
    EXPECT_EQ(w.log(), QStringList({QStringLiteral("ERROR\tno free space figure for /data/music")}));
    EXPECT_TRUE(w.update.checks.isEmpty()); // the check ends there
    const int writes = w.engine.audioWrites;
    const int reads = w.space.reads;
    nextMinute();
    EXPECT_EQ(w.engine.audioWrites, writes + 60);
    EXPECT_EQ(w.space.reads, reads);
    EXPECT_EQ(w.view.unloads, 0);
    w.view.closeHeldBoxes();
    ASSERT_EQ(w.view.boxes.size(), 1);
    EXPECT_EQ(w.view.boxes[0].style, kMsgCritical);
    EXPECT_FALSE(w.view.boxes[0].always);
    EXPECT_EQ(w.view.unloads, 1);
    w.ticks(3);
    EXPECT_EQ(w.engine.audioWrites, writes + 60);
}

TEST_F(MinuteChecks, UnreadableFreeSpaceUnderDontAskEndsTheProgramWithoutABox) {
    w.view.dontAsk = true;
    w.space.space.remove(kTemp);
    nextMinute();
    EXPECT_EQ(w.log(), QStringList({QStringLiteral("ERROR\tno free space figure for /data/temp")}));
    EXPECT_TRUE(w.view.boxes.isEmpty());
    EXPECT_EQ(w.view.unloads, 1);
}

TEST_F(MinuteChecks, DueUpdateCheckIsTriedEveryMinute) {
    nextMinute();
    EXPECT_TRUE(w.update.checks.isEmpty());
    w.ctx.settings.NextUpdateCheck = vb::ToDateSerial(w.clock.now());
    nextMinute();
    nextMinute();
    EXPECT_EQ(w.update.checks, QList<bool>({false, false}));
}

TEST_F(MinuteChecks, FailingUpdateCheckIsShownEvenUnderDontAskThenEndsTheProgram) {
    w.view.dontAsk = true;
    w.view.holdBoxes = true;
    w.ctx.settings.NextUpdateCheck = 0;
    w.update.fail = [] { throw vb::Error(5, "no help window"); };
    nextMinute();
    EXPECT_TRUE(w.log().contains(QStringLiteral("ERROR\tupdate failed 5 no help window")));
    const int writes = w.engine.audioWrites;
    w.ticks(5); // recording goes on while the box is open
    EXPECT_EQ(w.engine.audioWrites, writes + 5);
    EXPECT_EQ(w.view.unloads, 0);
    w.view.closeHeldBoxes();
    ASSERT_EQ(w.view.boxes.size(), 1);
    EXPECT_EQ(w.view.boxes[0].text, QStringLiteral("update failed 5 no help window"));
    EXPECT_EQ(w.view.boxes[0].style, kMsgCritical);
    EXPECT_TRUE(w.view.boxes[0].always);
    EXPECT_EQ(w.view.unloads, 1);
}

TEST(StorageFreeSpace, ReadsTheDiskOfAFolderMakesAMissingOneAndFailsWhereNoneCanBe) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("a"));
    QDir(dir.path()).mkpath(QStringLiteral("b"));
    StorageFreeSpace disks;
    const std::optional<FolderSpace> a = disks.SpaceOf(dir.path() + QStringLiteral("/a"));
    const std::optional<FolderSpace> b = disks.SpaceOf(dir.path() + QStringLiteral("/b"));
    ASSERT_TRUE(a && b);
    EXPECT_GT(a->bytesAvailable, 0);
    EXPECT_EQ(a->volume, b->volume);
    EXPECT_TRUE(disks.SpaceOf(dir.path() + QStringLiteral("/missing/music")));
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/missing/music")).exists());
    QFile file(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(disks.SpaceOf(dir.path() + QStringLiteral("/file/music")));
    EXPECT_FALSE(disks.SpaceOf(QString()));
}

} // namespace
} // namespace rec::testing
