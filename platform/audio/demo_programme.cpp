#include "platform/audio/demo_programme.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace audio {

namespace {

std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

double unit(std::uint64_t h) {
    return static_cast<double>(h >> 11) / 9007199254740992.0;
}

constexpr int TableBits = 12;
const std::array<float, 1 << TableBits> &sineTable() {
    static const auto table = [] {
        std::array<float, 1 << TableBits> t{};
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<float>(std::sin(2.0 * M_PI * static_cast<double>(i) / t.size()));
        return t;
    }();
    return table;
}

constexpr int LoudnessBlock = 256;
constexpr float ToneAmplitude = 9000.0f;

// Triads on the degrees of a major scale: I IV V vi ii iii (semitones of the root, minor?).
constexpr int ChordRoots[] = {0, 5, 7, 9, 2, 4};
constexpr bool ChordMinor[] = {false, false, false, true, true, true};

std::int16_t clamp16(float v) {
    return static_cast<std::int16_t>(std::clamp(static_cast<int>(std::lround(v)), -32768, 32767));
}

} // namespace

DemoProgramme::DemoProgramme(std::uint64_t seed, std::uint32_t rate) : seed_(seed), rate_(rate) {}

DemoProgramme::Song DemoProgramme::song(int k) const {
    while (static_cast<int>(songs_.size()) <= k) {
        const int n = static_cast<int>(songs_.size());
        const std::uint64_t h = mix(seed_ ^ mix(static_cast<std::uint64_t>(n) * 2 + 1));
        // Long enough to pass the default shortest kept song (35 s), short enough that a run of a
        // few minutes keeps several and ends soon after its time.
        const double songSeconds = 38.0 + 8.0 * unit(h);
        const double pauseSeconds = 1.5 + 2.5 * unit(mix(h));
        Song s;
        s.start = songs_.empty() ? 0 : songs_.back().nextStart();
        s.frames = std::llround(songSeconds * rate_);
        s.pauseFrames = std::llround(pauseSeconds * rate_);
        songs_.push_back(s);
    }
    return songs_[k];
}

void DemoProgramme::startSong(int k) {
    songIndex_ = k;
    current_ = song(k);
    const std::uint64_t h = mix(seed_ ^ mix(static_cast<std::uint64_t>(k) * 2 + 2));
    baseHz_ = static_cast<float>(110.0 * std::pow(2.0, static_cast<double>(h % 12) / 12.0));
    noteFrames_ = static_cast<int>(rate_ * (0.25 + 0.35 * unit(mix(h + 1))));
    loudPeriod_ = static_cast<float>(8.0 + 22.0 * unit(mix(h + 2)));
    loudPhase_ = static_cast<float>(2.0 * M_PI * unit(mix(h + 3)));
    noteSeed_ = mix(h + 4);
    noteNumber_ = 0;
    noise_ = static_cast<std::uint32_t>(mix(h + 5)) | 1u;
    startNote();
}

void DemoProgramme::startNote() {
    const std::uint64_t h = mix(noteSeed_ + static_cast<std::uint64_t>(noteNumber_));
    const int chord = static_cast<int>(h % 6);
    const int root = ChordRoots[chord];
    const int tones[3] = {root, root + (ChordMinor[chord] ? 3 : 4), root + 7};
    for (int i = 0; i < 3; ++i) {
        const int octave = static_cast<int>((h >> (8 + 4 * i)) % 2);
        const double hz = baseHz_ * std::pow(2.0, tones[i] / 12.0 + octave);
        voices_[i].step = static_cast<std::uint32_t>(hz * 4294967296.0 / rate_);
        const float pan = 0.2f + 0.6f * static_cast<float>(((h >> (20 + 8 * i)) & 0xFF) / 255.0);
        voices_[i].panLeft = 1.0f - pan;
        voices_[i].panRight = pan;
    }
    envelope_ = 1.0f;
    decay_ = static_cast<float>(std::pow(0.15, 1.0 / noteFrames_));
    noteLeft_ = noteFrames_;
    ++noteNumber_;
}

void DemoProgramme::render(std::int16_t *out, int count) {
    while (count > 0) {
        if (songIndex_ < 0 || position_ >= current_.nextStart()) startSong(songIndex_ + 1);
        int n;
        if (position_ < current_.end()) {
            n = static_cast<int>(std::min<std::int64_t>(count, current_.end() - position_));
            renderSong(out, n);
        } else {
            n = static_cast<int>(std::min<std::int64_t>(count, current_.nextStart() - position_));
            renderPause(out, n);
        }
        out += static_cast<std::size_t>(n) * 2;
        count -= n;
        position_ += n;
    }
}

void DemoProgramme::renderSong(std::int16_t *out, int count) {
    const auto &table = sineTable();
    std::int64_t offset = position_ - current_.start;
    float loud = 0.0f;
    bool haveLoud = false;
    for (int f = 0; f < count; ++f, ++offset) {
        if (!haveLoud || offset % LoudnessBlock == 0) {
            const double t = static_cast<double>(offset - offset % LoudnessBlock) / rate_;
            loud = static_cast<float>(0.625 + 0.375 * std::sin(2.0 * M_PI * t / loudPeriod_ + loudPhase_));
            haveLoud = true;
        }
        if (noteLeft_ == 0) startNote();
        --noteLeft_;
        // Never below 0.4 of the note's level: no stretch of a song is silent.
        const float amp = ToneAmplitude * loud * (0.4f + 0.6f * envelope_);
        envelope_ *= decay_;
        float l = 0.0f, r = 0.0f;
        for (Voice &v : voices_) {
            const float s = table[v.phase >> (32 - TableBits)] * amp;
            v.phase += v.step;
            l += s * v.panLeft;
            r += s * v.panRight;
        }
        out[2 * f] = clamp16(l * 1.4f);
        out[2 * f + 1] = clamp16(r * 1.4f);
    }
}

void DemoProgramme::renderPause(std::int16_t *out, int count) {
    for (int i = 0; i < 2 * count; ++i) {
        noise_ = noise_ * 1664525u + 1013904223u;
        out[i] = static_cast<std::int16_t>(static_cast<int>((noise_ >> 16) % (2 * PauseAmplitude + 1)) -
                                           PauseAmplitude);
    }
}

} // namespace audio
