#include "platform/audio/demo_source.h"

namespace audio {

bool DemoSource::open(std::uint32_t rate, QString *error) {
    if (rate != 44100 && rate != 48000) {
        if (error) *error = QStringLiteral("the demo device plays at 44100 or 48000 Hz only");
        return false;
    }
    programme_ = std::make_unique<DemoProgramme>(seed_, rate);
    rate_ = rate;
    pacer_ = std::make_unique<Pacer>(pacing_, rate);
    return true;
}

int DemoSource::read(std::int16_t *frames, int maxFrames, QString *error) {
    if (!programme_) {
        if (error) *error = QStringLiteral("the demo device is not open");
        return -1;
    }
    pacer_->wait(maxFrames);
    programme_->render(frames, maxFrames);
    ApplyModelVolume(volume_, frames, static_cast<std::size_t>(maxFrames) * 2);
    return maxFrames;
}

} // namespace audio
