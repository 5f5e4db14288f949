#pragma once
// Sound a device lost before it reached the reader, found from the audio received against the
// clock. Whenever the reader has caught up with the device (it has everything the device has
// sent), the audio received should have grown as much as the time since its first audio. A
// shortfall that grew by more than a tolerance, and then stays as it is for a second (audio
// still on its way, or a device that was only late, shrinks it meanwhile), is sound the
// device lost.
// Holes the device itself reports count as received for the clock; the caller counts them.
#include <cstdint>

namespace audio {

class StreamLoss {
public:
    void reset(std::uint32_t rate);
    // frames arrived (or a hole of that length was reported) at nowMs.
    void received(std::int64_t frames, std::int64_t nowMs);
    // The reader has all the device has sent by nowMs: the frames newly found lost (mostly 0).
    std::int64_t caughtUp(std::int64_t nowMs);

    static constexpr std::int64_t kToleranceMs = 400;
    static constexpr std::int64_t kConfirmMs = 1000;

private:
    std::int64_t shortfall(std::int64_t nowMs) const;

    std::uint32_t rate_ = 44100;
    std::int64_t startMs_ = -1; // when the first audio arrived
    std::int64_t frames_ = 0;   // received since then (the first arrival not counted)
    bool settledKnown_ = false;
    std::int64_t settled_ = 0;    // the shortfall at the last catch-up that was not a loss
    std::int64_t suspectMs_ = -1; // since when a grown shortfall has stayed as it is
    std::int64_t suspect_ = 0;    // that shortfall
};

} // namespace audio
