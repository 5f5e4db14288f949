#include "platform/audio/model_mixer.h"

#include <QHash>
#include <algorithm>
#include <mutex>

namespace audio {

namespace {

class ModelMixer : public DeviceMixer {
public:
    ModelMixer(const QString &name, ModelVolume &state) : DeviceMixer(name), state_(state) {}

protected:
    bool readVolume(std::int32_t *volume, bool *mute) override {
        *volume = state_.volume.load(std::memory_order_acquire);
        *mute = state_.mute.load(std::memory_order_acquire);
        return true;
    }
    bool writeVolume(std::int32_t volume) override {
        state_.volume.store(volume, std::memory_order_release);
        return true;
    }
    bool writeMute(bool mute) override {
        state_.mute.store(mute, std::memory_order_release);
        return true;
    }

private:
    ModelVolume &state_;
};

} // namespace

ModelVolume &ModelVolumeFor(const QString &key) {
    static std::mutex lock;
    // Never freed: sources and mixers may hold a state until the process ends.
    static auto *states = new QHash<QString, ModelVolume *>;
    std::lock_guard<std::mutex> guard(lock);
    ModelVolume *&s = (*states)[key];
    if (!s) s = new ModelVolume;
    return *s;
}

void ApplyModelVolume(const ModelVolume *state, std::int16_t *samples, std::size_t count) {
    if (!state) return;
    if (state->mute.load(std::memory_order_acquire)) {
        std::fill(samples, samples + count, std::int16_t(0));
        return;
    }
    const std::int32_t volume = std::clamp(state->volume.load(std::memory_order_acquire), 0, MixerVolumeMax);
    if (volume == MixerVolumeMax) return;
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(std::int32_t(samples[i]) * volume / MixerVolumeMax);
}

std::unique_ptr<Mixer> MakeModelMixer(const QString &name, ModelVolume &state) {
    return std::make_unique<ModelMixer>(name, state);
}

} // namespace audio
