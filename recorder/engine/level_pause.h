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
    // Measures the recorded frames only, and may exchange the buffer's samples for an older
    // array of the audio ring (see DetectPause).
    bool ProcessAudioBuffer(AudioBuffer &buffer);
    // Measures frames 0 .. BufferLastFrame, or the first frames frames when fewer.
    void MeasureLevel(AudioBuffer &buffer);
    void MeasureLevel(AudioBuffer &buffer, int frames);
    // The ring takes the buffer's samples by exchanging arrays with its oldest slot, so
    // afterwards the buffer holds that slot's former samples, not its own.
    bool DetectPause(AudioBuffer &buffer);

    LevelState &state() { return state_; }
    PauseSettings &settings() { return settings_; }

private:
    CaptureState &capture_;
    PauseSettings &settings_;
    LevelState &state_;
    BufferSink &sink_;
};

} // namespace engine
