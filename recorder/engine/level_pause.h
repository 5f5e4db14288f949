#pragma once
// Every finished capture buffer passes through here before it is queued again: the software
// gain in place, peaks and level, the silence counters and level history, the pause state
// machine that ends songs at silence, and the append to the audio ring.
#include "recorder/engine/audio_buffer.h"
#include "recorder/engine/buffer_sink.h"
#include "recorder/engine/capture_state.h"
#include "recorder/engine/level_pause_state.h"

#include <cstdint>
#include <vector>

namespace engine {

// Applies a gain of multiplier percent in place: sample x multiplier \ 100, truncated toward
// zero, saturated at the 16-bit limits. 100 leaves the samples untouched.
void ApplyGain(std::int16_t *samples, std::size_t count, std::int32_t multiplier);

// The gain as a table of all 65536 sample values, built from ApplyGain for the multiplier in
// force and rebuilt when it changes: one load per sample instead of a division.
class GainTable {
public:
    void Apply(std::int16_t *samples, std::size_t count, std::int32_t multiplier);

private:
    std::vector<std::int16_t> table_;
    std::int32_t multiplier_ = 100;
};

struct ChannelLevels {
    std::int32_t peakLeft = 0, peakRight = 0; // largest absolute sample (-32768 counts 32768)
    std::int64_t sumLeft = 0, sumRight = 0;   // sum of absolute samples
};
ChannelLevels MeasureChannels(const std::int16_t *samples, int frames);

class LevelPause {
public:
    LevelPause(CaptureState &capture, PauseSettings &settings, LevelState &state, BufferSink &sink)
        : capture_(capture), settings_(settings), state_(state), sink_(sink) {}

    // False only when a temporary file was needed and could not be created.
    bool ProcessAudioBuffer(AudioBuffer &buffer);
    void MeasureLevel(AudioBuffer &buffer);
    bool DetectPause(const AudioBuffer &buffer);

    LevelState &state() { return state_; }
    PauseSettings &settings() { return settings_; }

private:
    CaptureState &capture_;
    PauseSettings &settings_;
    LevelState &state_;
    BufferSink &sink_;
    GainTable gain_;
};

} // namespace engine
