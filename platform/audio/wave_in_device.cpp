#include "platform/audio/wave_in_device.h"

#include "platform/audio/priority.h"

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
    sourceOverruns_ = 0;
    current_ = nullptr;
    filledFrames_ = 0;
    starving_ = false;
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
    const std::uint64_t lost = source_->overruns();
    if (lost > sourceOverruns_) {
        overruns_.fetch_add(lost - sourceOverruns_, std::memory_order_acq_rel);
        sourceOverruns_ = lost;
    }
    deliver(period_.data(), n);
    return n;
}

void WaveInDevice::deliver(const std::int16_t *frames, int count) {
    while (count > 0) {
        if (!current_) {
            current_ = queue_.pop();
            filledFrames_ = 0;
            if (!current_) {
                if (!starving_) overruns_.fetch_add(1, std::memory_order_acq_rel);
                starving_ = true;
                lostFrames_.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_acq_rel);
                return;
            }
            starving_ = false;
        }
        const std::uint32_t capacity = current_->dwBufferLength / 4;
        const auto take = static_cast<std::uint32_t>(std::min<std::int64_t>(capacity - filledFrames_, count));
        std::memcpy(current_->lpData + static_cast<std::size_t>(filledFrames_) * 2, frames,
                    static_cast<std::size_t>(take) * 4);
        filledFrames_ += take;
        frames += static_cast<std::size_t>(take) * 2;
        count -= static_cast<int>(take);
        if (filledFrames_ == capacity) {
            WaveHeader *h = current_;
            current_ = nullptr;
            finish(h, capacity * 4, true);
        }
    }
}

void WaveInDevice::finish(WaveHeader *h, std::uint32_t bytes, bool notify) {
    h->dwBytesRecorded.store(bytes, std::memory_order_relaxed);
    const std::uint32_t flags = h->dwFlags.load(std::memory_order_relaxed);
    h->dwFlags.store((flags & ~WHDR_INQUEUE) | WHDR_DONE, std::memory_order_release);
    if (!notify) return;
    if (options_.notify == Notify::Window && options_.window)
        QCoreApplication::postEvent(options_.window, new WaveInEvent(WaveInEvent::dataType(), h, serial_));
    else if (options_.notify == Notify::Function && options_.function)
        options_.function(this, WIM_DATA, options_.instance, h);
}

void WaveInDevice::fail(const QString &why) {
    failure_ = why;
    failed_.store(true, std::memory_order_release);
    if (options_.notify == Notify::Window && options_.window)
        QCoreApplication::postEvent(options_.window,
                                    new WaveInEvent(WaveInEvent::lostType(), nullptr, serial_));
    else if (options_.notify == Notify::Function && options_.function)
        options_.function(this, WIM_DEVICE_LOST, options_.instance, nullptr);
}

} // namespace audio
