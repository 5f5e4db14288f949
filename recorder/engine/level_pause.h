#pragma once
// Every finished capture buffer passes through here before it is queued again: the software
// gain in place, peaks and level, the silence counters and level history, the pause state
// machine that ends songs at silence, and the append to the audio ring.
#include "recorder/engine/audio_buffer.h"
#include "recorder/engine/buffer_sink.h"
#include "recorder/engine/capture_state.h"
#include "recorder/engine/gain_measure.h"
#include "recorder/engine/level_pause_state.h"

#include <cstdint>

namespace engine {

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
};

} // namespace engine
