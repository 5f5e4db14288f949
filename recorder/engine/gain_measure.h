#pragma once
// The software gain and the measurement of a buffer's peaks and sums: one pass over the
// samples, vectorised; at 100 % the samples are only read.
#include <cstddef>
#include <cstdint>

namespace engine {

// Applies a gain of multiplier percent in place: sample x multiplier \ 100, truncated toward
// zero, saturated at the 16-bit limits. 100 leaves the samples untouched.
void ApplyGain(std::int16_t *samples, std::size_t count, std::int32_t multiplier);

struct ChannelLevels {
    std::int32_t peakLeft = 0, peakRight = 0; // largest absolute sample (-32768 counts 32768)
    std::int64_t sumLeft = 0, sumRight = 0;   // sum of absolute samples
};
// Measures interleaved stereo frames as they are.
ChannelLevels MeasureChannels(const std::int16_t *samples, int frames);
// ApplyGain, then MeasureChannels, in one pass.
ChannelLevels GainAndMeasure(std::int16_t *samples, int frames, std::int32_t multiplier);

} // namespace engine
