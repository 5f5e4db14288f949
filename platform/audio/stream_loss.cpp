#include "platform/audio/stream_loss.h"

namespace audio {

void StreamLoss::reset(std::uint32_t rate) {
    rate_ = rate == 0 ? 44100 : rate;
    startMs_ = -1;
    frames_ = 0;
    settledKnown_ = false;
    settled_ = 0;
    suspectMs_ = -1;
}

void StreamLoss::received(std::int64_t frames, std::int64_t nowMs) {
    if (frames <= 0) return;
    // The first audio starts the clock: what came with it was captured before.
    if (startMs_ < 0) {
        startMs_ = nowMs;
        return;
    }
    frames_ += frames;
}

std::int64_t StreamLoss::shortfall(std::int64_t nowMs) const {
    return (nowMs - startMs_) * std::int64_t(rate_) / 1000 - frames_;
}

std::int64_t StreamLoss::caughtUp(std::int64_t nowMs) {
    if (startMs_ < 0) return 0;
    const std::int64_t now = shortfall(nowMs);
    const std::int64_t tolerance = kToleranceMs * std::int64_t(rate_) / 1000;
    if (!settledKnown_ || now - settled_ <= tolerance) {
        // On time (a clock that drifts slowly moves the mark along with it).
        settledKnown_ = true;
        settled_ = now;
        suspectMs_ = -1;
        return 0;
    }
    if (suspectMs_ < 0 || now > suspect_ + tolerance || now < suspect_ - tolerance) {
        suspectMs_ = nowMs;
        suspect_ = now;
        return 0;
    }
    if (nowMs - suspectMs_ < kConfirmMs) return 0;
    const std::int64_t lost = now - settled_;
    settled_ = now;
    suspectMs_ = -1;
    return lost;
}

} // namespace audio
