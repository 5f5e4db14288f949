// The demo device's programme, run through level measurement and pause detection with the
// default settings, yields the song boundaries the programme generated.
#include "capture_harness.h"
#include "platform/audio/demo_programme.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Boundary {
    std::int64_t pauseStartSlot; // the slot at which a pause starts
    std::int64_t soundSlot;      // the first slot with sound after it
    bool operator==(const Boundary &) const = default;
};

std::vector<Boundary> detect(std::uint32_t rate, bool byPeak, int songs) {
    audio::DemoProgramme programme(11, rate);
    CaptureState capture;
    capture.CaptureFormat = audio::StereoPcm16(rate);
    capture.BufferLastFrame = static_cast<int>(capture.CaptureFormat.nAvgBytesPerSec / 4 / 20) - 1;
    PauseSettings settings;
    settings.DetectSilenceByPeak = byPeak;
    LevelState state;
    state.PauseDetectionMode = PauseDetect;
    capture_test::RecordingSink sink;
    LevelPause levels(capture, settings, state, sink);

    AudioBuffer b;
    b.resizeFrames(capture.bufferFrames());
    b.header.dwBytesRecorded = capture.bufferBytes();
    const std::int64_t end = programme.song(songs - 1).end() + programme.song(songs - 1).pauseFrames / 2;
    std::vector<Boundary> found;
    for (std::int64_t slot = 0; slot * capture.bufferFrames() < end; ++slot) {
        programme.render(b.samples.data(), b.frames());
        const bool wasInPause = state.InPause;
        levels.ProcessAudioBuffer(b);
        if (state.SongChanged) {
            state.SongChanged = false;
            found.push_back({slot, -1});
        }
        if (wasInPause && !state.InPause) found.back().soundSlot = slot;
    }
    return found;
}

// The slots in which the programme's songs end and begin again.
std::vector<Boundary> expected(std::uint32_t rate, int songs) {
    audio::DemoProgramme programme(11, rate);
    const std::int64_t frames = rate / 20;
    std::vector<Boundary> v;
    for (int k = 0; k < songs; ++k) {
        const auto s = programme.song(k);
        // the first slot wholly inside the pause, and the slot holding the next song's start
        v.push_back({(s.end() + frames - 1) / frames, k + 1 < songs ? s.nextStart() / frames : -1});
    }
    return v;
}

} // namespace

TEST(DemoProgrammeDetection, PausesAreFoundExactlyWhereTheSongsEnd) {
    for (std::uint32_t rate : {44100u, 48000u}) {
        for (bool byPeak : {true, false}) {
            SCOPED_TRACE(std::to_string(rate) + (byPeak ? " peak" : " mean"));
            EXPECT_EQ(detect(rate, byPeak, 4), expected(rate, 4));
        }
    }
}
