#pragma once
// The mixer of the built-in devices (the capture file and the demo programme): a volume and a
// mute that the device applies to the samples it delivers, so that what the mixer is set to
// is heard in the recording. The state of each device lives as long as the process and is
// shared by its mixer (any thread) and its source (the capture thread).
#include "platform/audio/mixer.h"

#include <atomic>
#include <memory>

namespace audio {

struct ModelVolume {
    std::atomic<std::int32_t> volume{MixerVolumeMax};
    std::atomic<bool> mute{false};
};

// The state of the built-in device named key ("demo", or "file:" and the path).
ModelVolume &ModelVolumeFor(const QString &key);

// Scales interleaved samples by the state: sample x volume \ 65535 (toward zero), 0 when muted.
void ApplyModelVolume(const ModelVolume *state, std::int16_t *samples, std::size_t count);

std::unique_ptr<Mixer> MakeModelMixer(const QString &name, ModelVolume &state);

} // namespace audio
