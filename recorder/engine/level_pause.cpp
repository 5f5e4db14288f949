#include "recorder/engine/level_pause.h"

#include "base/clock.h"

#include <algorithm>

namespace engine {

namespace {

template <typename Wide> void scale(std::int16_t *s, std::size_t n, Wide multiplier) {
    for (std::size_t i = 0; i < n; ++i) {
        const Wide v = static_cast<Wide>(s[i]) * multiplier / 100;
        s[i] = static_cast<std::int16_t>(std::clamp<Wide>(v, -32768, 32767));
    }
}

std::int64_t nowSeconds() {
    return base::clock().monotonicMs() / 1000;
}

} // namespace

void ApplyGain(std::int16_t *samples, std::size_t count, std::int32_t multiplier) {
    if (multiplier == 100) return;
    // 32768 x 65535 still fits 32 bits; larger gains take the 64-bit path.
    if (multiplier >= -65535 && multiplier <= 65535)
        scale<std::int32_t>(samples, count, multiplier);
    else
        scale<std::int64_t>(samples, count, multiplier);
}

void GainTable::Apply(std::int16_t *samples, std::size_t count, std::int32_t multiplier) {
    if (multiplier == 100) return;
    if (table_.empty() || multiplier != multiplier_) {
        table_.resize(65536);
        for (int v = -32768; v <= 32767; ++v)
            table_[static_cast<std::uint16_t>(v)] = static_cast<std::int16_t>(v);
        ApplyGain(table_.data(), table_.size(), multiplier);
        multiplier_ = multiplier;
    }
    for (std::size_t i = 0; i < count; ++i) samples[i] = table_[static_cast<std::uint16_t>(samples[i])];
}

ChannelLevels MeasureChannels(const std::int16_t *s, int frames) {
    // Fixed-size blocks of interleaved samples (even lanes left, odd lanes right) let the
    // compiler run the inner loop on vectors; absolute values fit 16 bits unsigned.
    constexpr int Block = 64;
    std::uint16_t peak[Block] = {};
    std::uint32_t sum[Block] = {};
    const int n = frames * 2;
    int i = 0;
    ChannelLevels c;
    while (i + Block <= n) {
        // 32-bit lane sums stay exact for 65536 blocks; flush them long before.
        const int stop = std::min(n - (n - i) % Block, i + Block * 4096);
        for (; i < stop; i += Block) {
            for (int j = 0; j < Block; ++j) {
                const std::int32_t x = s[i + j];
                const auto a = static_cast<std::uint16_t>(x < 0 ? -x : x);
                peak[j] = std::max(peak[j], a);
                sum[j] += a;
            }
        }
        for (int j = 0; j < Block; j += 2) {
            c.sumLeft += sum[j];
            c.sumRight += sum[j + 1];
            sum[j] = sum[j + 1] = 0;
        }
    }
    for (int j = 0; j < Block; j += 2) {
        c.peakLeft = std::max<std::int32_t>(c.peakLeft, peak[j]);
        c.peakRight = std::max<std::int32_t>(c.peakRight, peak[j + 1]);
    }
    for (; i < n; i += 2) {
        const std::int32_t l = s[i] < 0 ? -static_cast<std::int32_t>(s[i]) : s[i];
        const std::int32_t r = s[i + 1] < 0 ? -static_cast<std::int32_t>(s[i + 1]) : s[i + 1];
        c.peakLeft = std::max(c.peakLeft, l);
        c.peakRight = std::max(c.peakRight, r);
        c.sumLeft += l;
        c.sumRight += r;
    }
    return c;
}

bool LevelPause::ProcessAudioBuffer(AudioBuffer &buffer) {
    MeasureLevel(buffer);
    if (state_.SkipCountdown > 0) {
        --state_.SkipCountdown;
        return true;
    }
    return DetectPause(buffer);
}

void LevelPause::MeasureLevel(AudioBuffer &buffer) {
    const int frames = std::min(buffer.frames(), capture_.bufferFrames());
    gain_.Apply(buffer.samples.data(), static_cast<std::size_t>(frames) * 2, settings_.LevelMultiplier);
    const ChannelLevels c = MeasureChannels(buffer.samples.data(), frames);
    state_.PeakLeft = std::max(state_.PeakLeft, c.peakLeft);
    state_.PeakRight = std::max(state_.PeakRight, c.peakRight);

    std::int64_t left = c.peakLeft, right = c.peakRight;
    if (!settings_.DetectSilenceByPeak) {
        left = c.sumLeft / capture_.bufferFrames();
        right = c.sumRight / capture_.bufferFrames();
    }
    if (left > state_.SilenceThreshold || right > state_.SilenceThreshold) {
        state_.SilentBufferCount = 0;
        state_.SilenceDuration = 0;
        state_.LastSoundTime = nowSeconds();
    } else {
        ++state_.SilentBufferCount;
        state_.SilenceDuration = nowSeconds() - state_.LastSoundTime;
    }
    capture_.LevelHistory.Add(std::max(c.peakLeft, c.peakRight));
    if (capture_.AudioWriteIndex >= 0 &&
        capture_.AudioWriteIndex < static_cast<int>(capture_.LevelRing.size()))
        capture_.LevelRing[capture_.AudioWriteIndex] = static_cast<std::int32_t>(std::max(left, right));
}

bool LevelPause::DetectPause(const AudioBuffer &buffer) {
    bool result;
    // A pause shorter than one buffer cannot be told apart: it takes one silent buffer.
    const std::int32_t lengthOfPause = std::max(1, settings_.LengthOfPause);
    if (state_.PauseDetectionMode < 0) {
        state_.InPause = false;
        result = sink_.WriteBufferToWav(buffer, false);
    } else if (state_.PauseDetectionMode == 0) {
        state_.PauseDetectionMode = PausePassThrough;
        if (state_.InPause) {
            state_.InPause = false;
            result = sink_.WriteBufferToWav(buffer, false);
        } else {
            result = sink_.WriteBufferToWav(buffer, true);
        }
    } else if (state_.SilentBufferCount < lengthOfPause) {
        state_.InPause = false;
        state_.SilenceThreshold = settings_.SilenceAmplitude;
        result = sink_.WriteBufferToWav(buffer, false);
    } else if (!state_.InPause) {
        state_.SongChanged = true;
        state_.InPause = true;
        state_.SkipCountdown = settings_.IgnorePauseFor;
        state_.SilenceThreshold = settings_.EndOfSilenceAmplitude;
        result = sink_.WriteBufferToWav(buffer, true);
    } else {
        result = true;
    }

    const int n = static_cast<int>(capture_.AudioRing.size());
    if (settings_.EndOfSongDetection != 0 && !(state_.InPause && settings_.IgnoreSilence) && n > 0) {
        if (capture_.AudioWriteIndex < 0 || capture_.AudioWriteIndex >= n) capture_.AudioWriteIndex = 0;
        capture_.AudioRing[capture_.AudioWriteIndex].copyFrom(buffer);
        capture_.AudioWriteIndex = (capture_.AudioWriteIndex + 1) % n;
        ++capture_.AudioAppends;
    }
    return result;
}

} // namespace engine
