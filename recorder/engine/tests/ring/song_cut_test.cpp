#include "recorder/engine/tests/ring/ring_fixture.h"

using namespace ringtest;

namespace {

// A cut with the mark at capture number 150 (the first 150 slots are unwritten).
struct CutCase {
    const char *name;
    int after; // slots captured after the mark before the writer runs (the supervisor
               // runs once a second, so a normal cut sees more than T1 of them)
    bool force;
    bool duplicate;
    std::function<std::int32_t(int)> levelAt; // level by offset from the mark
    int oldEnds;                              // last slot of the old song, as offset from the mark
    int newStarts;                            // first slot of the new song, as offset from the mark
    // The source's pause threshold; most cases stand for a source whose quiet stretches lie
    // below it, the loud ones for the shipped default.
    int pauseThreshold = 1000;
};

constexpr int kMark = 150;

std::int32_t Loud(std::int64_t) {
    return 5000;
}

class SongCut : public RingFixture, public ::testing::WithParamInterface<CutCase> {};

} // namespace

TEST_P(SongCut, OldSongEndsAndNewSongStartsAtTheRightSlots) {
    const CutCase &c = GetParam();
    cut.DuplicatepartOfSong = c.duplicate;
    pause.SilenceAmplitude = c.pauseThreshold;
    // A lap of quiet audio from earlier, so a window reaching past the captured slots would
    // find it.
    for (int k = 0; k < 400; ++k) captureSlot(0);
    writer.RestartAtNewest();
    captured = 0;
    captureSlots(kMark, [&](std::int64_t s) { return c.levelAt(int(s) - kMark); });
    writer.MarkSongChange();
    captureSlots(c.after, [&](std::int64_t s) { return c.levelAt(int(s) - kMark); });

    ASSERT_TRUE(writer.WriteAudioBuffers(c.force));
    EXPECT_FALSE(flags.CutPending);
    const auto s = songs();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0], range(0, kMark + c.oldEnds));
    EXPECT_EQ(writer.readSequence() - (writer.writeSequence() - captured), kMark + c.newStarts);

    // The next song's file begins with that slot.
    captureSlots(200, Loud); // enough for a flush, too little to lap the ring
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    EXPECT_EQ(writer.LostSlots, 0u);
    const auto next = openSong();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front(), kMark + c.newStarts);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SongCut,
    ::testing::Values(CutCase{"QuietestPointInTheWindow", 61, false, false,
                              [](int d) {
                                  if (d == 10) return 500;
                                  return d >= 8 && d <= 13 ? 600 : 5000;
                              },
                              7, 14},
                      CutCase{"AllQuietWindowIsOneRun", 61, false, false, [](int) { return 100; }, -61, 61},
                      CutCase{"EqualMinimaTakeTheLatest", 61, false, false,
                              [](int d) { return d == -5 || d == 5 ? 200 : 5000; }, 4, 6},
                      // A late look marks the change inside the next song: of two silences the
                      // one before it, nearest to the mark, parts them.
                      CutCase{"EqualSilencesTakeTheOneNearestTheMark", 61, false, false,
                              [](int d) { return (d >= -30 && d <= -10) || d >= 40 ? 0 : 5000; }, -31, -9},
                      CutCase{"NoQuietSlotCutsAtTheMark", 61, false, false, [](int) { return 32767; }, -1, 0},
                      CutCase{"DuplicateCopiesTheWindowIntoBoth", 61, false, true, Loud, 59, -59},
                      CutCase{"ForcedCutSearchesOnlyCapturedSlots", 10, true, false,
                              [](int d) { return d == 5 ? 400 : 5000; }, 4, 6},
                      CutCase{"ForcedCutAtTheNewestSlot", 0, true, false,
                              [](int d) { return d == -20 ? 300 : 5000; }, -21, -19},
                      CutCase{"DuplicateForcedWithNothingAfterTheMark", 0, true, true, Loud, -2, -59},
                      // Music that stays loud through the change: every slot goes to one song.
                      CutCase{"LoudWindowPartsAtTheQuietestSlot", 61, false, false,
                              [](int d) { return d == 10 ? 4500 : 5000; }, 9, 10, 100},
                      CutCase{"SteadyLoudWindowPartsAtItsLatestSlot", 61, false, false,
                              [](int) { return 12000; }, 59, 60, 100},
                      CutCase{"QuietishStretchAboveThePauseThresholdIsNoRun", 61, false, false,
                              [](int d) {
                                  if (d == 10) return 500;
                                  return d >= 8 && d <= 13 ? 600 : 5000;
                              },
                              9, 10, 100},
                      CutCase{"QuietRunEndsAtThePauseThreshold", 61, false, false,
                              [](int d) {
                                  if (d >= -2 && d <= 2) return 50;
                                  return d == -3 || d == 3 ? 150 : 5000;
                              },
                              -3, 3, 100},
                      CutCase{"ForcedLoudCutWithNothingAfterTheMark", 0, true, false,
                              [](int d) { return d == -20 ? 4000 : 5000; }, -21, -20, 100}),
    [](const auto &i) { return std::string(i.param.name); });

TEST_F(RingFixture, CutWaitsForTheAudioAfterTheMark) {
    captureSlots(150, Loud);
    writer.MarkSongChange();
    captureSlots(59, Loud);
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    EXPECT_TRUE(flags.CutPending);
    EXPECT_FALSE(wav.IsOpen()); // no flush while waiting either
    captureSlot(5000);
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    EXPECT_FALSE(flags.CutPending);
    EXPECT_EQ(songs().size(), 1u);
}

TEST_F(RingFixture, DuplicateStretchIsInBothSongs) {
    cut.DuplicatepartOfSong = true;
    captureSlots(150, Loud);
    writer.MarkSongChange();
    captureSlots(61, Loud);
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    captureSlots(100, Loud);
    writer.MarkSongChange();
    ASSERT_TRUE(writer.WriteAudioBuffers(true));
    const auto s = songs();
    ASSERT_EQ(s.size(), 2u);
    int shared = 0;
    for (int id : s[1]) shared += std::count(s[0].begin(), s[0].end(), id) ? 1 : 0;
    EXPECT_EQ(shared, 119); // 5.95 s at the defaults
}

// The program ends right after a mark, the window copied into both songs: the song before
// holds everything up to the end, and no song is made of the copy; audio of its own that is
// long enough to keep still makes one.
TEST_F(RingFixture, EndRightAfterAMarkKeepsNoSongOfTheCopiedWindow) {
    cut.DuplicatepartOfSong = true;
    settings.IgnoreShortSongs = 3;
    pause.EndOfSongDetection = 2;
    for (const int later : {0, 80}) { // slots captured after the cut, before the end
        SCOPED_TRACE(later);
        captureSlots(150, Loud);
        writer.MarkSongChange();
        captureSlots(7, Loud); // a third of a second after the mark
        ASSERT_TRUE(writer.WriteAudioBuffers(true));
        const auto before = songs().size();
        captureSlots(later, Loud);
        ASSERT_TRUE(writer.WriteRemaining());
        wav.CloseWavFileHere();
        const auto s = songs();
        if (later == 0) {
            EXPECT_EQ(s.size(), before);
        } else {
            ASSERT_EQ(s.size(), before + 1);
            EXPECT_EQ(s.back().back(), int(captured) - 1);
        }
        for (const auto &file : s) EXPECT_EQ(file.back() - file.front() + 1, int(file.size()));
    }
}

// The next change comes before the writer got round to a cut that was due: each change
// still cuts where it was marked. One that follows before the window after the mark was
// captured replaces that mark (a title shown for a moment).
TEST_F(RingFixture, ChangeBeforeADueCutIsMadeKeepsBothCuts) {
    pause.SilenceAmplitude = 300; // the quiet slots are pauses that belong to neither song
    const auto quietAt = [](std::int64_t at) {
        return [at](std::int64_t s) { return s == at ? std::int32_t(200) : std::int32_t(5000); };
    };
    captureSlots(150, quietAt(148));
    writer.MarkSongChange();
    captureSlots(61, quietAt(148));
    writer.MarkSongChange(); // no write in between
    captureSlots(20, quietAt(225));
    writer.MarkSongChange(); // at once again: this mark replaces the one before
    captureSlots(61, quietAt(235));
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    const auto s = songs();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], range(0, 147));
    EXPECT_EQ(s[1], range(149, 234));
}

TEST_F(RingFixture, MarkAtTheReadPositionKeepsTheFileOpen) {
    pause.SilenceAmplitude = 300; // the slot at 380 is a pause
    captureSlots(250, Loud);
    ASSERT_TRUE(writer.WriteAudioBuffers(false)); // writes 150, keeps 100
    ASSERT_TRUE(wav.IsOpen());
    captureSlots(100, Loud);
    writer.RestartAtNewest();
    writer.MarkSongChange();
    captureSlots(60, [](std::int64_t s) { return s == 380 ? 300 : 5000; });
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    EXPECT_TRUE(wav.IsOpen());
    EXPECT_FALSE(flags.CutPending);
    EXPECT_TRUE(songs().empty());
    EXPECT_EQ(writer.readSequence() - (writer.writeSequence() - captured), 381);
}

TEST_F(RingFixture, SteadyFlushStartsAtTwoHundredAndKeepsTheNewestHundred) {
    captureSlots(199, Loud);
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    EXPECT_FALSE(wav.IsOpen());
    captureSlot(5000);
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    ASSERT_TRUE(wav.IsOpen());
    EXPECT_EQ(wav.WavBytes, 100 * kFrames * 4);
    EXPECT_EQ(capture.AudioReadIndex, 100);
    // One call a second keeps R between 100 and 220 slots behind.
    for (int sec = 0; sec < 30; ++sec) {
        captureSlots(20, Loud);
        ASSERT_TRUE(writer.WriteAudioBuffers(false));
        const std::int64_t unwritten = writer.writeSequence() - writer.readSequence();
        EXPECT_GE(unwritten, 100);
        EXPECT_LT(unwritten, 220);
    }
    EXPECT_EQ(writer.LostSlots, 0u);
}

TEST_F(RingFixture, NothingHappensInSilenceModeOrWithoutCapture) {
    pause.EndOfSongDetection = 0;
    captureSlots(300, Loud);
    EXPECT_TRUE(writer.WriteAudioBuffers(false));
    pause.EndOfSongDetection = 2;
    flags.CaptureToFile = false;
    EXPECT_TRUE(writer.WriteAudioBuffers(true));
    EXPECT_FALSE(wav.IsOpen());
    EXPECT_TRUE(QDir(engine::RecordingFolder()).isEmpty());
}

TEST_F(RingFixture, FailedCreateLeavesTheCutPending) {
    captureSlots(150, Loud);
    writer.MarkSongChange();
    captureSlots(60, Loud);
    QDir(engine::RecordingFolder()).removeRecursively();
    QFile blocker(engine::RecordingFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(writer.WriteAudioBuffers(false));
    EXPECT_TRUE(flags.CutPending);
    EXPECT_EQ(errors.DeferredError, 903);
}

// After a full disk, capture to file goes on with what is captured from then on: a song change
// marked while the disk was full is given up (the song after it plays now, with its own data),
// and nothing captured meanwhile reaches a file.
TEST_F(RingFixture, ResumingAfterAFullDiskWritesOnlyWhatComesAfter) {
    flags.CaptureToFile = false;
    flags.DiskFull = true;
    media.LiveSongData.Song = QStringLiteral("Playing now");
    captureSlots(150, Loud);
    writer.MarkSongChange();
    captureSlots(60, Loud);
    flags.SwitchCaptureToFileOn();
    EXPECT_TRUE(writer.WriteAudioBuffers(false));
    EXPECT_FALSE(wav.IsOpen());
    const int resumedAt = int(captured);
    writer.ResumeAfterDiskFull(false);
    EXPECT_TRUE(flags.CaptureToFile);
    EXPECT_FALSE(flags.DiskFull);
    EXPECT_FALSE(flags.CutPending);
    EXPECT_EQ(media.RecordedSongData.Song, QStringLiteral("Playing now"));
    captureSlots(200, Loud);
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    const auto song = openSong();
    ASSERT_FALSE(song.empty());
    EXPECT_EQ(song.front(), resumedAt);
    EXPECT_TRUE(songs().empty());
}

namespace {

class SmallRing : public RingFixture {
protected:
    SmallRing() : RingFixture(150) {}
};

} // namespace

TEST_F(SmallRing, OverrunIsLoggedAndOldAudioNeverReachesASong) {
    // 150 slots never reach the flush threshold: the writer falls behind the ring.
    for (int sec = 0; sec < 20; ++sec) {
        captureSlots(20, Loud);
        ASSERT_TRUE(writer.WriteAudioBuffers(false));
    }
    EXPECT_EQ(writer.LostSlots, 400u - 150u);
    EXPECT_EQ(writer.writeSequence() - writer.readSequence(), 150);
    EXPECT_TRUE(log().contains(QStringLiteral("overrun"))) << log().toStdString();
    EXPECT_EQ(log().count(QStringLiteral("overrun")), 1); // once per overrun, not per call

    writer.MarkSongChange();
    captureSlots(60, [](std::int64_t s) { return s == 430 ? 300 : 5000; });
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    const auto s = songs();
    ASSERT_EQ(s.size(), 1u);
    // Only slots still in the ring when the cut ran, in capture order.
    EXPECT_EQ(s[0], range(int(captured) - 150, 429));
}

TEST_F(RingFixture, MarkWhoseAudioIsGoneIsLoggedAndNotCutIntoOldAudio) {
    captureSlots(250, Loud);
    ASSERT_TRUE(writer.WriteAudioBuffers(false)); // a song is open: slots 0..149 written
    writer.MarkSongChange();                      // at 250
    flags.CaptureToFile = false;                  // the writer waits while the ring laps
    for (int sec = 0; sec < 25; ++sec) {
        captureSlots(20, Loud);
        ASSERT_TRUE(writer.WriteAudioBuffers(false));
    }
    flags.CaptureToFile = true;
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    EXPECT_TRUE(log().contains(QStringLiteral("mark lost"))) << log().toStdString();
    EXPECT_FALSE(flags.CutPending);
    // Whatever the song holds is in capture order, without a jump back to overwritten audio.
    captureSlots(200, Loud);
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    const auto open = openSong();
    ASSERT_FALSE(open.empty());
    for (std::size_t k = 1; k < open.size(); ++k) ASSERT_GT(open[k], open[k - 1]);
    EXPECT_GE(open[150], int(captured) - 200 - 400);
}

TEST_F(SmallRing, WholeLapsBetweenTwoWritesAreSeenAsOverrun) {
    captureSlots(20, Loud);
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    // The GUI thread was held up: more than two whole laps of the ring arrive at once, and
    // the write index ends where it was.
    captureSlots(2 * 150 + 150, Loud);
    ASSERT_TRUE(writer.WriteAudioBuffers(false));
    EXPECT_EQ(writer.writeSequence() - writer.readSequence(), 150);
    EXPECT_EQ(writer.LostSlots, std::uint64_t(20 + 450 - 150));
    EXPECT_TRUE(log().contains(QStringLiteral("overrun"))) << log().toStdString();
}

// Capture catching up after a stall hands over far more than a ring of audio between two
// ticks of the writer. Written as it arrives, none of it is lost, and the cut marked before
// the burst still finds its window: the quiet slots 160..163 (search) or the 119 slots
// around the mark copied into both songs (duplicate).
TEST_F(RingFixture, BurstOfManyRingsAfterAStallReachesTheSongsWhole) {
    struct {
        bool duplicate;
        std::vector<int> firstSong;
        int secondFrom;
    } cases[] = {{false, range(0, 159), 164}, {true, range(0, 209), 91}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.duplicate ? "duplicate" : "search");
        QDir(engine::RecordingFolder()).removeRecursively();
        QDir().mkpath(engine::RecordingFolder());
        makeRing(400);
        captured = 0;
        cut.DuplicatepartOfSong = c.duplicate;
        keepUp = true;
        captureSlots(150, Loud);
        ASSERT_TRUE(writer.WriteAudioBuffers(false));
        writer.MarkSongChange(); // at 150
        captureSlots(1800, [](std::int64_t s) { return s >= 160 && s <= 163 ? 50 : 5000; });
        ASSERT_TRUE(writer.WriteAudioBuffers(false));
        ASSERT_TRUE(writer.WriteRemaining());
        wav.CloseWavFile();
        const auto s = songs();
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0], c.firstSong) << s[0].size() << " slots, the last " << s[0].back();
        EXPECT_EQ(s[1], range(c.secondFrom, 1949)) << s[1].size() << " slots from " << s[1].front();
        EXPECT_EQ(writer.LostSlots, 0u);
        EXPECT_FALSE(log().contains(QStringLiteral("overrun"))) << log().toStdString();
        EXPECT_FALSE(log().contains(QStringLiteral("mark lost"))) << log().toStdString();
    }
}
