#pragma once
// The capture thread's own store for audio that finds no free slot: a FIFO of frames in
// fixed chunks, taken from the heap only while audio waits in it, up to a capacity. Only one
// thread uses it (the capture thread, or the owner while that thread is stopped).
#include <cstdint>
#include <deque>
#include <memory>

namespace audio {

// How much audio the capture thread keeps while every slot is in use: a stall of the owner up
// to this long loses nothing; beyond it the newest audio is lost, and that is counted.
inline constexpr int BacklogSeconds = 120;

class Backlog {
public:
    // Drops what is held and frees its memory.
    void reset(std::int64_t capacityFrames);
    // Keeps as many of count frames as fit; returns how many were kept.
    std::int64_t push(const std::int16_t *frames, std::int64_t count);
    // Moves up to count of the oldest frames into out; returns how many.
    std::int64_t pop(std::int16_t *out, std::int64_t count);
    std::int64_t frames() const { return frames_; }
    bool empty() const { return frames_ == 0; }
    std::int64_t capacity() const { return capacity_; }
    // Chunks holding memory now (the one spare kept for reuse included).
    std::size_t chunks() const { return chunks_.size() + (spare_ ? 1 : 0); }

    static constexpr std::int64_t ChunkFrames = 16384; // 64 KiB

private:
    using Chunk = std::unique_ptr<std::int16_t[]>;
    std::deque<Chunk> chunks_;
    Chunk spare_;             // the last chunk emptied, reused before a new one is taken
    std::int64_t head_ = 0;   // frames already taken from the front chunk
    std::int64_t tail_ = 0;   // frames written into the back chunk
    std::int64_t frames_ = 0; // frames held
    std::int64_t capacity_ = 0;
};

} // namespace audio
