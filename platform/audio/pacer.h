#pragma once
// Hands out frames no faster than a sound card records them: the first call starts the
// clock, and each later call waits until the frames handed out so far have been "recorded".
#include "platform/audio/capture_source.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

namespace audio {

class Pacer {
public:
    Pacer(Pacing pacing, std::uint32_t rate) : pacing_(pacing), rate_(rate) {}
    // Waits until count more frames are due, then counts them as handed out.
    void wait(int count) {
        framesOut_ += count;
        if (pacing_ != Pacing::RealTime) return;
        const auto now = std::chrono::steady_clock::now();
        if (!start_) start_ = now;
        const auto due = *start_ + std::chrono::nanoseconds(framesOut_ * 1'000'000'000LL / rate_);
        if (due > now) std::this_thread::sleep_until(due);
    }

private:
    Pacing pacing_;
    std::uint32_t rate_;
    std::optional<std::chrono::steady_clock::time_point> start_;
    std::int64_t framesOut_ = 0;
};

} // namespace audio
