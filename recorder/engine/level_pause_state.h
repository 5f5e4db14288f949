#pragma once
// Level measurement and pause detection: the per-source settings (INI key names as field
// names; the loader converts milliseconds to buffers) and the state the engine keeps.
#include <cstdint>

namespace engine {

struct PauseSettings {
    std::int32_t LevelMultiplier = 100; // gain in percent; 100 = samples untouched
    bool DetectSilenceByPeak = true;    // level = peak (true) or mean absolute sample
    int SilenceAmplitude = 100;         // silence threshold while sound plays
    int EndOfSilenceAmplitude = 120;    // silence threshold during a pause
    int LengthOfPause = 1;              // silent buffers that start a pause
    std::int32_t IgnorePauseFor = 0;    // buffers dropped after a pause starts
    bool IgnoreSilence = false;         // pause buffers stay out of the audio ring
    int EndOfSongDetection = 0;         // 0 silence, 1 media-data change, 2 fixed time
};

// PauseDetectionMode values: > 0 detect, < 0 pass through, 0 unset.
inline constexpr std::int32_t PauseDetect = 0x7FFFFFFF;
inline constexpr std::int32_t PausePassThrough = -1;

struct LevelState {
    std::int32_t PauseDetectionMode = 0;
    int SilenceThreshold = 100;         // SilenceAmplitude or EndOfSilenceAmplitude
    std::int32_t SilentBufferCount = 0; // consecutive silent buffers, this one included
    std::int64_t SilenceDuration = 0;   // whole seconds of silence so far
    std::int64_t LastSoundTime = 0;     // monotonic seconds at the last buffer with sound
    bool InPause = false;
    std::int32_t SkipCountdown = 0; // buffers still to drop after a pause start
    bool SongChanged = false;       // a new song begins; consumed by the supervisor
    std::int32_t PeakLeft = 0;      // highest absolute samples since the meter read them
    std::int32_t PeakRight = 0;
};

} // namespace engine
