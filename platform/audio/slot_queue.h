#pragma once
// The queued capture slots: a lock-free single-producer single-consumer FIFO of slot
// headers. The owning thread pushes, the capture thread pops; neither ever waits.
#include "platform/audio/wave_format.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace audio {

class SlotQueue {
public:
    void reset(std::size_t capacity) {
        items_.assign(capacity + 1, nullptr);
        head_.store(0, std::memory_order_relaxed);
        tail_.store(0, std::memory_order_relaxed);
    }
    bool push(WaveHeader *h) {
        const std::size_t t = tail_.load(std::memory_order_relaxed);
        const std::size_t next = (t + 1) % items_.size();
        if (next == head_.load(std::memory_order_acquire)) return false;
        items_[t] = h;
        tail_.store(next, std::memory_order_release);
        return true;
    }
    WaveHeader *pop() {
        const std::size_t h = head_.load(std::memory_order_relaxed);
        if (h == tail_.load(std::memory_order_acquire)) return nullptr;
        WaveHeader *item = items_[h];
        head_.store((h + 1) % items_.size(), std::memory_order_release);
        return item;
    }

private:
    std::vector<WaveHeader *> items_{1, nullptr};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

} // namespace audio
