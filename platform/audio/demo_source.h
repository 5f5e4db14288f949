#pragma once
// The demo device: plays the demo programme like a sound card.
#include "platform/audio/capture_source.h"
#include "platform/audio/demo_programme.h"
#include "platform/audio/pacer.h"

#include <memory>

namespace audio {

class DemoSource : public CaptureSource {
public:
    explicit DemoSource(Pacing pacing = Pacing::RealTime, std::uint64_t seed = 1)
        : pacing_(pacing), seed_(seed) {}
    bool open(std::uint32_t rate, QString *error) override;
    int read(std::int16_t *frames, int maxFrames, QString *error) override;
    // One slot (1/20 s) per read: the capture thread wakes once per slot it hands over.
    int periodFrames() const override { return static_cast<int>(rate_ / 20); }

private:
    Pacing pacing_;
    std::uint32_t rate_ = 44100;
    std::uint64_t seed_;
    std::unique_ptr<DemoProgramme> programme_;
    std::unique_ptr<Pacer> pacer_;
};

} // namespace audio
