#pragma once
// The capture globals: the settings the loader fills (INI key names as field names) and the
// state of the open device, its slots and the two rings that level/pause processing fills
// and song cutting reads. Plain data; the GUI thread owns all of it.
#include "platform/audio/wave_format.h"
#include "recorder/engine/audio_buffer.h"
#include "recorder/engine/level_history.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace engine {

// [DoNotChange], [Record] and [Mixer] keys read once at start.
struct CaptureSettings {
    int RecordingBuffers = 30;    // [DoNotChange] RecordingBuffers: capture slots of 1/20 s
    int AudioBuffers = 400;       // [DoNotChange] AudioBuffers: audio ring slots (20 s)
    int PollRecordingBuffers = 0; // [DoNotChange] PollRecordingBuffers: notification method 0..3
    int RecordInterval = 100;     // [Record] Interval: ms between polls of method 1
    int InputDevice = 1;          // [Mixer] InputDevice: index of the chosen device entry
    QString InputDeviceNames;     // [Mixer] InputDeviceNames: every device name followed by ";"
};

// Distance from slot a forward to slot b in a ring of n slots.
inline int RingDistance(int a, int b, int n) {
    return (b + n - a) % n;
}

struct CaptureState {
    audio::WaveFormat CaptureFormat = audio::StereoPcm16(44100);
    // Index of the last frame of a buffer: nAvgBytesPerSec \ 4 \ 20 - 1 (2204 or 2399).
    int BufferLastFrame = 2204;
    int bufferFrames() const { return BufferLastFrame + 1; }
    std::uint32_t bufferBytes() const { return static_cast<std::uint32_t>(bufferFrames()) * 4; }

    std::vector<AudioBuffer> CaptureBuffers; // RecordingBuffers slots handed to the device
    std::vector<AudioBuffer> AudioRing;      // AudioBuffers slots, new at every open
    std::vector<std::int32_t> LevelRing;     // LevelRing[i] is the level of AudioRing[i]
    std::int32_t AudioWriteIndex = 0;        // next ring slot to fill
    std::int32_t AudioReadIndex = 0;         // next ring slot to write to the file
    std::int32_t AudioMarkIndex = 0;         // AudioWriteIndex at the last song change
    // Slots appended to AudioRing since it was created: lets the ring writer see laps.
    std::uint64_t AudioAppends = 0;

    LevelHistoryList LevelHistory;

    std::intptr_t WaveInHandle = 0;   // not 0 while a device is open
    int InputDeviceId = 0;            // device id (ItemData) in use
    int PollIndex = 0;                // next capture slot the polling methods test
    int MaxBuffersInUse = 0;          // read and reset by the supervisor
    std::int64_t LastNotifyTime = -1; // monotonic ms at the last buffer message, -1 = none yet
    std::uint64_t LostBuffers = 0;    // device overruns seen since start
    // Sound the device lost (its backlog was full, or the card overran) since the supervisor
    // last reported it: stretches, and frames where the device knows them.
    std::uint64_t LostStretches = 0;
    std::uint64_t LostFrames = 0;
};

} // namespace engine
