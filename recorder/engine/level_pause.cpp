#include "recorder/engine/level_pause.h"

#include "base/clock.h"

#include <algorithm>

namespace engine {

namespace {

std::int64_t nowSeconds() {
    return base::clock().monotonicMs() / 1000;
}

} // namespace

bool LevelPause::ProcessAudioBuffer(AudioBuffer &buffer) {
    // What lies beyond the recorded bytes of a slot filled in part is an earlier fill.
    MeasureLevel(buffer, static_cast<int>(buffer.bytesRecorded() / 4));
    if (state_.SkipCountdown > 0) {
        --state_.SkipCountdown;
        return true;
    }
    return DetectPause(buffer);
}

void LevelPause::MeasureLevel(AudioBuffer &buffer) {
    MeasureLevel(buffer, buffer.frames());
}

void LevelPause::MeasureLevel(AudioBuffer &buffer, int frames) {
    const int count = std::clamp(frames, 0, std::min(buffer.frames(), capture_.bufferFrames()));
    const ChannelLevels c = GainAndMeasure(buffer.samples.data(), count, settings_.LevelMultiplier);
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

bool LevelPause::DetectPause(AudioBuffer &buffer) {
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
        capture_.AudioRing[capture_.AudioWriteIndex].takeFrom(buffer);
        capture_.AudioWriteIndex = (capture_.AudioWriteIndex + 1) % n;
        ++capture_.AudioAppends;
    }
    return result;
}

} // namespace engine
