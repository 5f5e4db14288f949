#include "platform/audio/wave_in_device.h"

#include "platform/audio/priority.h"

#include "base/clock.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>

namespace audio {

namespace {
std::atomic<std::int64_t> nextSerial{1};
}

QEvent::Type WaveInEvent::dataType() {
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
}

QEvent::Type WaveInEvent::lostType() {
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
}

bool WaveInDevice::open(std::unique_ptr<CaptureSource> source, const WaveFormat &format, int maxSlots,
                        const Options &options, QString *error) {
    close();
    if (!source || format.wFormatTag != 1 || format.nChannels != 2 || format.wBitsPerSample != 16 ||
        maxSlots < 1) {
        if (error) *error = QStringLiteral("unsupported capture format");
        return false;
    }
    QString why;
    if (!source->open(format.nSamplesPerSec, &why)) {
        if (error) *error = why;
        return false;
    }
    source_ = std::move(source);
    options_ = options;
    queue_.reset(static_cast<std::size_t>(maxSlots));
    period_.assign(static_cast<std::size_t>(std::max(1, source_->periodFrames())) * 2, 0);
    stop_.store(false);
    failed_.store(false);
    failure_.clear();
    overruns_.store(0);
    lostFrames_.store(0);
    lastAudioMs_.store(-1);
    sourceOverruns_ = 0;
    sourceLostFrames_ = 0;
    current_ = nullptr;
    filledFrames_ = 0;
    losing_ = false;
    backlog_.reset(options.backlogFrames >= 0 ? options.backlogFrames
                                              : std::int64_t(BacklogSeconds) * format.nSamplesPerSec);
    backlogFrames_.store(0);
    filled_.clear();
    filled_.reserve(static_cast<std::size_t>(maxSlots));
    serial_ = nextSerial.fetch_add(1);
    return true;
}

bool WaveInDevice::addBuffer(WaveHeader *h) {
    if (!source_ || !h || !h->lpData || h->dwBufferLength < 4) return false;
    h->dwBytesRecorded.store(0, std::memory_order_relaxed);
    h->dwFlags.store(WHDR_PREPARED | WHDR_INQUEUE, std::memory_order_release);
    return queue_.push(h);
}

void WaveInDevice::start() {
    if (!source_ || options_.manual || thread_.joinable()) return;
    stop_.store(false, std::memory_order_release);
    thread_ = std::thread([this] { run(); });
}

void WaveInDevice::stopThread() {
    stop_.store(true, std::memory_order_release);
    if (thread_.joinable()) thread_.join();
}

void WaveInDevice::reset() {
    if (!source_) return;
    stopThread();
    if (current_) {
        finish(current_, filledFrames_ * 4, false);
        current_ = nullptr;
        filledFrames_ = 0;
    }
    while (WaveHeader *h = queue_.pop()) finish(h, 0, false);
    filled_.clear();
    backlog_.reset(backlog_.capacity());
    backlogFrames_.store(0);
}

bool WaveInDevice::handOverRest() {
    if (!source_) return false;
    stopThread();
    drainBacklog();
    if (backlog_.empty() && current_ && filledFrames_ > 0) {
        finish(current_, filledFrames_ * 4, true);
        current_ = nullptr;
        filledFrames_ = 0;
    }
    backlogFrames_.store(backlog_.frames(), std::memory_order_release);
    const bool filled = !filled_.empty();
    notifyFilled();
    return filled;
}

void WaveInDevice::close() {
    if (!source_) return;
    reset();
    source_->close();
    source_.reset();
    serial_ = 0;
}

void WaveInDevice::run() {
    RaiseThreadPriority();
    while (!stop_.load(std::memory_order_acquire)) {
        if (pump() < 0) return;
    }
}

int WaveInDevice::pump() {
    if (!source_ || failed()) return -1;
    QString why;
    const int n = source_->read(period_.data(), static_cast<int>(period_.size() / 2), &why);
    if (n < 0) {
        fail(why.isEmpty() ? QStringLiteral("the device stopped delivering audio") : why);
        return -1;
    }
    const std::uint64_t lostFrames = source_->lostFrames();
    if (lostFrames > sourceLostFrames_) {
        lostFrames_.fetch_add(lostFrames - sourceLostFrames_, std::memory_order_acq_rel);
        sourceLostFrames_ = lostFrames;
    }
    // Counted after the frames, so that whoever sees the count sees its frames too.
    const std::uint64_t lost = source_->overruns();
    if (lost > sourceOverruns_) {
        overruns_.fetch_add(lost - sourceOverruns_, std::memory_order_acq_rel);
        sourceOverruns_ = lost;
    }
    if (n > 0) lastAudioMs_.store(base::clock().monotonicMs(), std::memory_order_release);
    deliver(period_.data(), n);
    return n;
}

void WaveInDevice::deliver(const std::int16_t *frames, int count) {
    drainBacklog();
    std::int64_t left = count;
    // Audio waiting in the backlog goes first: new frames queue up behind it.
    while (left > 0 && backlog_.empty() && takeSlot()) {
        const std::uint32_t capacity = current_->dwBufferLength / 4;
        const auto take = static_cast<std::uint32_t>(std::min<std::int64_t>(capacity - filledFrames_, left));
        std::memcpy(current_->lpData + static_cast<std::size_t>(filledFrames_) * 2, frames,
                    static_cast<std::size_t>(take) * 4);
        filledFrames_ += take;
        frames += static_cast<std::size_t>(take) * 2;
        left -= take;
        completeSlotIfFull();
    }
    if (left > 0) keep(frames, left);
    backlogFrames_.store(backlog_.frames(), std::memory_order_release);
    notifyFilled();
}

bool WaveInDevice::takeSlot() {
    if (!current_) {
        current_ = queue_.pop();
        filledFrames_ = 0;
    }
    return current_ != nullptr;
}

void WaveInDevice::completeSlotIfFull() {
    const std::uint32_t capacity = current_->dwBufferLength / 4;
    if (filledFrames_ < capacity) return;
    WaveHeader *h = current_;
    current_ = nullptr;
    finish(h, capacity * 4, true);
}

void WaveInDevice::drainBacklog() {
    while (!backlog_.empty() && takeSlot()) {
        const std::uint32_t capacity = current_->dwBufferLength / 4;
        filledFrames_ += static_cast<std::uint32_t>(backlog_.pop(
            current_->lpData + static_cast<std::size_t>(filledFrames_) * 2, capacity - filledFrames_));
        completeSlotIfFull();
    }
}

void WaveInDevice::keep(const std::int16_t *frames, std::int64_t count) {
    const std::int64_t kept = backlog_.push(frames, count);
    if (kept == count) {
        losing_ = false;
        return;
    }
    // The backlog is full: this is the only place where audio is lost.
    if (!losing_) overruns_.fetch_add(1, std::memory_order_acq_rel);
    losing_ = true;
    lostFrames_.fetch_add(static_cast<std::uint64_t>(count - kept), std::memory_order_acq_rel);
}

void WaveInDevice::notifyFilled() {
    if (filled_.empty()) return;
    if (options_.notify == Notify::Window && options_.window)
        QCoreApplication::postEvent(options_.window,
                                    new WaveInEvent(WaveInEvent::dataType(), filled_, serial_));
    else if (options_.notify == Notify::Function && options_.function)
        options_.function(this, WIM_DATA, options_.instance, filled_.data(),
                          static_cast<int>(filled_.size()));
    filled_.clear();
}

void WaveInDevice::finish(WaveHeader *h, std::uint32_t bytes, bool notify) {
    h->dwBytesRecorded.store(bytes, std::memory_order_relaxed);
    const std::uint32_t flags = h->dwFlags.load(std::memory_order_relaxed);
    h->dwFlags.store((flags & ~WHDR_INQUEUE) | WHDR_DONE, std::memory_order_release);
    if (notify) filled_.push_back(h);
}

void WaveInDevice::fail(const QString &why) {
    notifyFilled();
    failure_ = why;
    failed_.store(true, std::memory_order_release);
    if (options_.notify == Notify::Window && options_.window)
        QCoreApplication::postEvent(options_.window, new WaveInEvent(WaveInEvent::lostType(), {}, serial_));
    else if (options_.notify == Notify::Function && options_.function)
        options_.function(this, WIM_DEVICE_LOST, options_.instance, nullptr, 0);
}

} // namespace audio
