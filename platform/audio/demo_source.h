#pragma once
// The demo device: plays the demo programme like a sound card.
#include "platform/audio/capture_source.h"
#include "platform/audio/demo_programme.h"
#include "platform/audio/model_mixer.h"
#include "platform/audio/pacer.h"

#include <memory>

namespace audio {

class DemoSource : public CaptureSource {
public:
    // volume: the mixer state applied to the samples (none: untouched).
    explicit DemoSource(Pacing pacing = Pacing::RealTime, std::uint64_t seed = 1,
                        const ModelVolume *volume = nullptr)
        : pacing_(pacing), seed_(seed), volume_(volume) {}
    bool open(std::uint32_t rate, QString *error) override;
    int read(std::int16_t *frames, int maxFrames, QString *error) override;
    // A fifth of a second per read: the capture thread wakes 5 times a second.
    int periodFrames() const override { return static_cast<int>(rate_ / WakesPerSecond); }

private:
    Pacing pacing_;
    std::uint32_t rate_ = 44100;
    std::uint64_t seed_;
    const ModelVolume *volume_;
    std::unique_ptr<DemoProgramme> programme_;
    std::unique_ptr<Pacer> pacer_;
};

} // namespace audio
