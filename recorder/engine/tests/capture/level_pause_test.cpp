#include "base/clock.h"
#include "capture_harness.h"
#include "recorder/engine/level_pause.h"

#include <gtest/gtest.h>

using namespace engine;
using capture_test::RecordingSink;

namespace {

struct LevelPauseFixture : ::testing::Test {
    LevelPauseFixture() {
        capture.BufferLastFrame = 2204;
        capture.AudioRing.assign(8, AudioBuffer{});
        for (AudioBuffer &b : capture.AudioRing) b.resizeFrames(2205);
        capture.LevelRing.assign(8, 0);
        state.PauseDetectionMode = PauseDetect;
    }
    // A full buffer whose every sample is value, both channels.
    AudioBuffer flat(std::int16_t value) {
        AudioBuffer b;
        b.resizeFrames(2205);
        std::fill(b.samples.begin(), b.samples.end(), value);
        b.header.dwBytesRecorded = 8820;
        b.header.dwUser = next++;
        return b;
    }
    bool process(AudioBuffer b) { return levels.ProcessAudioBuffer(b); }
    int writtenCount() const { return static_cast<int>(sink.buffers.size()); }

    CaptureState capture;
    PauseSettings settings;
    LevelState state;
    RecordingSink sink;
    LevelPause levels{capture, settings, state, sink};
    std::uintptr_t next = 0;
};

} // namespace

TEST(Gain, ScalesTruncatesAndSaturatesEachSampleOnItsOwn) {
    struct Case {
        std::int32_t multiplier;
        std::int16_t inLeft, inRight, outLeft, outRight;
    };
    const Case cases[] = {
        {200, 20000, 100, 32767, 200},
        {200, -20000, 0, -32768, 0},
        {100, -32768, 32767, -32768, 32767},
        {150, 3, -3, 4, -4},
        {50, -32768, 1, -16384, 0},
        {2000000, 1, -1, 20000, -20000},
        {2000000, 32767, -32768, 32767, -32768},
        {2147483647, 1, -1, 32767, -32768},
        {-100, -32768, 5, 32767, -5},
        {0, 1234, -1, 0, 0},
    };
    for (const Case &c : cases) {
        std::int16_t s[2] = {c.inLeft, c.inRight};
        ApplyGain(s, 2, c.multiplier);
        EXPECT_EQ(s[0], c.outLeft) << c.multiplier << " " << c.inLeft;
        EXPECT_EQ(s[1], c.outRight) << c.multiplier << " " << c.inRight;
    }
}

TEST_F(LevelPauseFixture, UnityGainLeavesSamplesBitIdentical) {
    AudioBuffer b = flat(0);
    for (int i = 0; i < 2205; ++i)
        b.setFrame(i, static_cast<std::int16_t>(i * 29 - 32768), static_cast<std::int16_t>(-i));
    const auto before = b.samples;
    levels.MeasureLevel(b);
    EXPECT_EQ(b.samples, before);
}

TEST_F(LevelPauseFixture, PeaksOfMinus32768Count32768) {
    AudioBuffer b = flat(-32768);
    levels.MeasureLevel(b);
    EXPECT_EQ(state.PeakLeft, 32768);
    EXPECT_EQ(state.PeakRight, 32768);
    EXPECT_EQ(capture.LevelHistory.Newest(), 32768);
    EXPECT_EQ(capture.LevelRing[0], 32768);
}

TEST_F(LevelPauseFixture, MeanLevelIsTheTruncatedMeanOfAbsoluteSamples) {
    settings.DetectSilenceByPeak = false;
    AudioBuffer b = flat(0);
    b.setFrame(100, -2205, 4409);
    levels.MeasureLevel(b);
    EXPECT_EQ(capture.LevelRing[0], 1);             // max(2205 \ 2205, 4409 \ 2205)
    EXPECT_EQ(capture.LevelHistory.Newest(), 4409); // the history keeps peaks
    EXPECT_EQ(state.SilentBufferCount, 1);
}

// A slot the device filled in part (the last one at a reset) still holds an earlier fill
// beyond its recorded bytes: only the recorded frames count, gained or not.
TEST_F(LevelPauseFixture, APartFilledSlotIsMeasuredOnItsRecordedFramesOnly) {
    struct Case {
        int recordedFrames;
        bool byPeak;
        std::int32_t multiplier;
        std::int32_t peak, level;
    };
    const Case cases[] = {
        {100, true, 100, 50, 50},   {100, false, 100, 50, 2}, // 50 x 100 \ 2205
        {100, true, 200, 100, 100}, {100, false, 200, 100, 4},   {0, true, 100, 0, 0},
        {0, false, 200, 0, 0},      {2205, true, 200, 100, 100}, {2205, false, 100, 50, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.recordedFrames << " " << c.byPeak << " " << c.multiplier);
        state = LevelState{};
        state.PauseDetectionMode = PauseDetect;
        settings.DetectSilenceByPeak = c.byPeak;
        settings.LevelMultiplier = c.multiplier;
        AudioBuffer b = flat(20000);
        std::fill_n(b.samples.begin(), 2 * c.recordedFrames, std::int16_t(-50));
        b.header.dwBytesRecorded = static_cast<std::uint32_t>(c.recordedFrames) * 4;
        process(b);
        EXPECT_EQ(state.PeakLeft, c.peak);
        EXPECT_EQ(state.PeakRight, c.peak);
        EXPECT_EQ(capture.LevelHistory.Newest(), c.peak);
        EXPECT_EQ(capture.LevelRing[0], c.level);
        EXPECT_EQ(state.SilentBufferCount, 1);
    }
}

TEST_F(LevelPauseFixture, ALevelEqualToTheThresholdIsSilentOneAboveIsSound) {
    for (bool byPeak : {true, false}) {
        settings.DetectSilenceByPeak = byPeak;
        state.SilenceThreshold = 100;
        state.SilentBufferCount = 0;
        AudioBuffer quiet = flat(-100), loud = flat(101);
        levels.MeasureLevel(quiet);
        EXPECT_EQ(state.SilentBufferCount, 1) << byPeak;
        levels.MeasureLevel(quiet);
        EXPECT_EQ(state.SilentBufferCount, 2) << byPeak;
        levels.MeasureLevel(loud);
        EXPECT_EQ(state.SilentBufferCount, 0) << byPeak;
    }
}

TEST_F(LevelPauseFixture, SilenceDurationCountsWholeSecondsOnAMonotonicClock) {
    base::FakeClock clock;
    base::ScopedClock use(clock);
    clock.advanceMs(40LL * 24 * 3600 * 1000); // beyond 32-bit milliseconds
    AudioBuffer loud = flat(5000), quiet = flat(0);
    levels.MeasureLevel(loud);
    clock.advanceMs(5999);
    levels.MeasureLevel(quiet);
    EXPECT_EQ(state.SilenceDuration, 5);
    clock.advanceMs(1);
    levels.MeasureLevel(quiet);
    EXPECT_EQ(state.SilenceDuration, 6);
    levels.MeasureLevel(loud);
    EXPECT_EQ(state.SilenceDuration, 0);
}

TEST_F(LevelPauseFixture, HysteresisKeepsThePauseUntilALevelAboveTheEndThreshold) {
    // sound, silent (pause starts), 110 (above 100, not above 120: still pause), 121 (ends it)
    EXPECT_TRUE(process(flat(1000)));
    EXPECT_TRUE(process(flat(50)));
    EXPECT_TRUE(state.InPause);
    EXPECT_TRUE(state.SongChanged);
    EXPECT_EQ(state.SilenceThreshold, 120);
    EXPECT_TRUE(process(flat(110)));
    EXPECT_TRUE(state.InPause);
    EXPECT_TRUE(process(flat(121)));
    EXPECT_FALSE(state.InPause);
    EXPECT_EQ(state.SilenceThreshold, 100);
    EXPECT_EQ(sink.ends, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(sink.buffers[2][0], 121);
}

TEST_F(LevelPauseFixture, LengthOfPauseSilentBuffersStartAPauseAndLessThanOneCountsAsOne) {
    const std::pair<int, int> cases[] = {{1, 1}, {3, 3}, {0, 1}, {-5, 1}};
    for (auto [length, needed] : cases) {
        state = LevelState{};
        state.PauseDetectionMode = PauseDetect;
        sink.ends.clear();
        settings.LengthOfPause = length;
        process(flat(1000));
        for (int i = 1; i < needed; ++i) process(flat(0));
        EXPECT_FALSE(state.InPause) << length;
        process(flat(0));
        EXPECT_TRUE(state.InPause) << length;
        EXPECT_EQ(sink.ends.back(), true) << length;
        // sound buffers are never taken for a pause
        state = LevelState{};
        state.PauseDetectionMode = PauseDetect;
        process(flat(1000));
        EXPECT_FALSE(state.InPause) << length;
    }
}

TEST_F(LevelPauseFixture, IgnorePauseForDropsBuffersAfterThePauseStartLeavingNoTrace) {
    settings.IgnorePauseFor = 20;
    settings.EndOfSongDetection = 1;
    process(flat(1000));
    process(flat(0)); // pause starts
    ASSERT_EQ(state.SkipCountdown, 20);
    const int ringAt = capture.AudioWriteIndex;
    const int historyAt = capture.LevelHistory.Count();
    for (int i = 0; i < 20; ++i) process(flat(5000));
    EXPECT_EQ(writtenCount(), 2);
    EXPECT_EQ(capture.AudioWriteIndex, ringAt);
    EXPECT_EQ(capture.LevelHistory.Count(), historyAt + 20);
    EXPECT_EQ(state.SilentBufferCount, 0); // counters moved
    EXPECT_TRUE(state.InPause);            // the pause state did not
    process(flat(5000));                   // the 21st is detected again: the pause ends
    EXPECT_FALSE(state.InPause);
    EXPECT_EQ(writtenCount(), 3);
}

TEST_F(LevelPauseFixture, PassThroughWritesEveryBufferAndUnsetEndsTheOpenSongOnce) {
    state.PauseDetectionMode = 0;
    process(flat(0));
    EXPECT_EQ(state.PauseDetectionMode, PausePassThrough);
    process(flat(0));
    process(flat(9000));
    EXPECT_EQ(sink.ends, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(state.SongChanged);

    state.PauseDetectionMode = 0;
    state.InPause = true;
    sink.ends.clear();
    process(flat(0));
    EXPECT_EQ(sink.ends, (std::vector<bool>{false}));
    EXPECT_FALSE(state.InPause);
}

TEST_F(LevelPauseFixture, RingTakesEveryKeptBufferUnlessPausesAreIgnored) {
    struct Case {
        int endOfSongDetection;
        bool ignoreSilence;
        int ringSlotsUsed; // of: sound, pause start, pause, pause, sound
    };
    for (const Case c : {Case{1, false, 5}, Case{2, true, 2}, Case{0, false, 0}}) {
        state = LevelState{};
        state.PauseDetectionMode = PauseDetect;
        capture.AudioWriteIndex = 6;
        settings.EndOfSongDetection = c.endOfSongDetection;
        settings.IgnoreSilence = c.ignoreSilence;
        for (std::int16_t v : {1000, 0, 0, 0, 2000}) process(flat(v));
        EXPECT_EQ(capture.AudioWriteIndex, (6 + c.ringSlotsUsed) % 8) << c.endOfSongDetection;
    }
    // The last one appended: the buffer that ended the pause, with its level beside it.
    EXPECT_EQ(capture.AudioRing[(6 + 2 - 1) % 8].samples[0], 2000);
    EXPECT_EQ(capture.LevelRing[(6 + 2 - 1) % 8], 2000);
    EXPECT_EQ(capture.AudioRing[0].header.dwBytesRecorded.load(), 8820u);
}

TEST(LevelHistory, KeepsTheLast200AndMarkersReplaceTheNewest) {
    LevelHistoryList h;
    EXPECT_FALSE(h.ReplaceNewest(-1));
    EXPECT_FALSE(h.NegateNewest());
    for (int i = 1; i <= 250; ++i) h.Add(i);
    EXPECT_EQ(h.Count(), 200);
    EXPECT_EQ(h.Item(0), 51);
    EXPECT_EQ(h.Newest(), 250);
    EXPECT_TRUE(h.NegateNewest());
    EXPECT_EQ(h.Newest(), -250);
    EXPECT_TRUE(h.ReplaceNewest(-2));
    EXPECT_EQ(h.Count(), 200);
    h.Add(7);
    EXPECT_EQ(h.Item(0), 52);
    EXPECT_EQ(h.Values().back(), 7);
    EXPECT_EQ(h.Values()[198], -2);
}

// The fused pass gives, for every sample value and in every lane, what the plain arithmetic
// gives, and measures the samples it wrote.
TEST(Gain, TheFusedPassGivesWhatTheArithmeticGivesForEverySample) {
    std::vector<std::int16_t> all(65536 + 6); // and a tail that is no whole block
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::int16_t>(int(i) - 32768);
    for (std::int32_t m : {100, 0, 1, 33, 99, 101, 150, 333, 1000, 32767, 65535, -250, 70000, 2147483647}) {
        std::vector<std::int16_t> fused = all, plain = all;
        const ChannelLevels got = GainAndMeasure(fused.data(), static_cast<int>(fused.size() / 2), m);
        ApplyGain(plain.data(), plain.size(), m);
        EXPECT_TRUE(fused == plain) << m;
        const ChannelLevels want = MeasureChannels(plain.data(), static_cast<int>(plain.size() / 2));
        EXPECT_EQ(got.peakLeft, want.peakLeft) << m;
        EXPECT_EQ(got.peakRight, want.peakRight) << m;
        EXPECT_EQ(got.sumLeft, want.sumLeft) << m;
        EXPECT_EQ(got.sumRight, want.sumRight) << m;
    }
}

TEST(Levels, BlockwiseMeasurementMatchesASampleBySampleCount) {
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>(seed >> 16);
    };
    for (int frames : {0, 1, 31, 32, 33, 2205, 2400, 140000}) {
        std::vector<std::int16_t> s(static_cast<std::size_t>(frames) * 2);
        for (auto &x : s) x = next();
        if (frames > 40) s[2 * 40 + 1] = -32768;  // inside a block, right channel
        if (frames > 0) s[s.size() - 2] = -32768; // in the tail, left channel
        ChannelLevels want;
        for (int i = 0; i < frames; ++i) {
            const std::int32_t l = std::abs(static_cast<std::int32_t>(s[2 * i]));
            const std::int32_t r = std::abs(static_cast<std::int32_t>(s[2 * i + 1]));
            want.peakLeft = std::max(want.peakLeft, l);
            want.peakRight = std::max(want.peakRight, r);
            want.sumLeft += l;
            want.sumRight += r;
        }
        const ChannelLevels got = MeasureChannels(s.data(), frames);
        EXPECT_EQ(got.peakLeft, want.peakLeft) << frames;
        EXPECT_EQ(got.peakRight, want.peakRight) << frames;
        EXPECT_EQ(got.sumLeft, want.sumLeft) << frames;
        EXPECT_EQ(got.sumRight, want.sumRight) << frames;
    }
}
