#pragma once
// One 1/20-s buffer of captured audio: the slot header and its frames. A frame is two
// signed 16-bit samples, left then right; samples holds 2 x frames values, so its bytes are
// exactly the PCM data of a WAV file.
#include "platform/audio/wave_format.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

struct AudioBuffer {
    audio::WaveHeader header;
    std::vector<std::int16_t> samples;

    int frames() const { return static_cast<int>(samples.size() / 2); }
    std::int16_t left(int frame) const { return samples[2 * frame]; }
    std::int16_t right(int frame) const { return samples[2 * frame + 1]; }
    void setFrame(int frame, std::int16_t l, std::int16_t r) {
        samples[2 * frame] = l;
        samples[2 * frame + 1] = r;
    }
    // The first header.dwBytesRecorded bytes are the recorded audio.
    const char *bytes() const { return reinterpret_cast<const char *>(samples.data()); }
    std::uint32_t bytesRecorded() const { return header.dwBytesRecorded.load(std::memory_order_acquire); }

    // Sizes the frame array to frames, keeping what it holds.
    void resizeFrames(int frames) { samples.resize(static_cast<std::size_t>(frames) * 2); }
    // Copies header fields and samples into this buffer's existing array (no allocation when
    // both have the same size); lpData keeps pointing at this buffer's own array.
    void copyFrom(const AudioBuffer &o) {
        header = o.header;
        if (samples.size() != o.samples.size()) samples.resize(o.samples.size());
        std::copy(o.samples.begin(), o.samples.end(), samples.begin());
        header.lpData = samples.data();
    }
    // As copyFrom, but when both arrays have the same size they change places instead: o is
    // left with this buffer's former samples, and an lpData of o that pointed at o's own
    // array points at the one o holds now.
    void takeFrom(AudioBuffer &o) {
        if (samples.size() != o.samples.size()) {
            copyFrom(o);
            return;
        }
        const bool own = o.header.lpData == o.samples.data();
        header = o.header;
        samples.swap(o.samples);
        header.lpData = samples.data();
        if (own) o.header.lpData = o.samples.data();
    }
};

} // namespace engine
