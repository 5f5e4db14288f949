#include "platform/audio/backlog.h"

#include <algorithm>
#include <cstring>

namespace audio {

void Backlog::reset(std::int64_t capacityFrames) {
    chunks_.clear();
    spare_.reset();
    head_ = tail_ = frames_ = 0;
    capacity_ = std::max<std::int64_t>(0, capacityFrames);
}

std::int64_t Backlog::push(const std::int16_t *frames, std::int64_t count) {
    count = std::min(count, capacity_ - frames_);
    std::int64_t done = 0;
    while (done < count) {
        if (chunks_.empty() || tail_ == ChunkFrames) {
            chunks_.push_back(spare_ ? std::move(spare_) : std::make_unique<std::int16_t[]>(ChunkFrames * 2));
            tail_ = 0;
        }
        const std::int64_t n = std::min(count - done, ChunkFrames - tail_);
        std::memcpy(chunks_.back().get() + tail_ * 2, frames + done * 2, static_cast<std::size_t>(n) * 4);
        tail_ += n;
        done += n;
    }
    frames_ += done;
    return done;
}

std::int64_t Backlog::pop(std::int16_t *out, std::int64_t count) {
    count = std::min(count, frames_);
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t inFront = chunks_.size() == 1 ? tail_ - head_ : ChunkFrames - head_;
        const std::int64_t n = std::min(count - done, inFront);
        std::memcpy(out + done * 2, chunks_.front().get() + head_ * 2, static_cast<std::size_t>(n) * 4);
        head_ += n;
        done += n;
        if (n == inFront) {
            // The front chunk is empty: keep one for reuse, give the others back.
            spare_ = std::move(chunks_.front());
            chunks_.pop_front();
            head_ = 0;
            if (chunks_.empty()) tail_ = 0;
        }
    }
    frames_ -= done;
    return done;
}

} // namespace audio
