#pragma once
// The demo device's programme: songs of 38 to 46 s of musical content (chords of several
// tones with note envelopes and a slowly changing loudness, never silent) separated by
// pauses of 1.5 to 4 s of faint noise well below the default silence level, forever. Every
// song and pause is derived from the seed and the song's number alone, so the programme is
// the same on every run and its song boundaries are known in advance.
#include <cstdint>
#include <vector>

namespace audio {

class DemoProgramme {
public:
    // Highest absolute sample of a pause.
    static constexpr int PauseAmplitude = 30;

    explicit DemoProgramme(std::uint64_t seed = 1, std::uint32_t rate = 44100);

    struct Song {
        std::int64_t start;       // first frame of the song
        std::int64_t frames;      // length of the song
        std::int64_t pauseFrames; // the pause that follows it
        std::int64_t end() const { return start + frames; }
        std::int64_t nextStart() const { return start + frames + pauseFrames; }
    };
    // Song k (0 = the first, starting at frame 0).
    Song song(int k) const;

    // Renders the next count frames (interleaved left, right) and moves on.
    void render(std::int16_t *out, int count);
    std::int64_t position() const { return position_; }
    std::uint32_t rate() const { return rate_; }

private:
    struct Voice {
        std::uint32_t phase = 0;
        std::uint32_t step = 0;
        float panLeft = 0.5f, panRight = 0.5f;
    };
    void startSong(int k);
    void startNote();
    void renderSong(std::int16_t *out, int count);
    void renderPause(std::int16_t *out, int count);

    std::uint64_t seed_;
    std::uint32_t rate_;
    mutable std::vector<Song> songs_;
    std::int64_t position_ = 0;
    int songIndex_ = -1;
    Song current_{0, 0, 0};
    // song synthesis
    float baseHz_ = 220.0f;
    int noteFrames_ = 0;
    int noteLeft_ = 0;
    int noteNumber_ = 0;
    float envelope_ = 1.0f;
    float decay_ = 1.0f;
    float loudPeriod_ = 20.0f;
    float loudPhase_ = 0.0f;
    std::uint64_t noteSeed_ = 0;
    Voice voices_[3];
    std::uint32_t noise_ = 1;
};

} // namespace audio
