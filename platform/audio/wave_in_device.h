#pragma once
// One open capture device: a thread reads the source, whatever period it delivers, and fills
// the queued slots in queue order (re-chunking); a filled slot is marked done with the bytes
// recorded, and the owner is told by a posted event, by a callback on the capture thread, or
// not at all (it polls). With no queued slot the audio is dropped and an overrun counted:
// the capture thread never waits for its owner.
#include "platform/audio/capture_source.h"
#include "platform/audio/slot_queue.h"
#include "platform/audio/wave_format.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace audio {

inline constexpr std::uint32_t WIM_DATA = 0x3C0;        // a slot is done
inline constexpr std::uint32_t WIM_DEVICE_LOST = 0x3C4; // the device failed; nothing more comes

// What a window receiver gets: the slot's header (WIM_DATA) or none (WIM_DEVICE_LOST), and
// the serial of the opening that produced it, so that events of an earlier opening can be
// told apart.
class WaveInEvent : public QEvent {
public:
    static QEvent::Type dataType();
    static QEvent::Type lostType();
    WaveInEvent(QEvent::Type type, WaveHeader *h, std::int64_t openSerial)
        : QEvent(type), header(h), serial(openSerial) {}
    WaveHeader *header;
    std::int64_t serial;
};

class WaveInDevice {
public:
    enum class Notify { None, Window, Function };
    // Called on the capture thread with WIM_DATA and the slot, or WIM_DEVICE_LOST and null.
    using Callback = void (*)(WaveInDevice *device, std::uint32_t msg, void *instance, WaveHeader *header);
    struct Options {
        Notify notify = Notify::None;
        QObject *window = nullptr;   // Window: receives WaveInEvents
        Callback function = nullptr; // Function
        void *instance = nullptr;
        bool manual = false; // no thread: the owner calls pump()
    };

    WaveInDevice() = default;
    ~WaveInDevice() { close(); }
    WaveInDevice(const WaveInDevice &) = delete;
    WaveInDevice &operator=(const WaveInDevice &) = delete;

    // Opens source for format with room for maxSlots queued slots. False with *error when
    // the format is not 16-bit stereo PCM or the device refuses it.
    bool open(std::unique_ptr<CaptureSource> source, const WaveFormat &format, int maxSlots,
              const Options &options, QString *error);
    bool isOpen() const { return source_ != nullptr; }
    // A number unique to this opening (not 0 while open).
    std::int64_t serial() const { return serial_; }

    // Hands a slot to the device: clears WHDR_DONE and the byte count, marks it queued.
    bool addBuffer(WaveHeader *header);
    void start();
    // Stops capture and returns every queued slot as done (a partly filled one with its
    // bytes); no notification is given for them.
    void reset();
    void close();

    // Manual mode: reads one period from the source and delivers it on the calling thread.
    // Returns the frames delivered, or -1 when the device failed.
    int pump();
    // Feeds frames as if the device had captured them (capture thread, or the harness).
    void deliver(const std::int16_t *frames, int count);

    // Stretches of audio lost because no slot was queued, plus the device's own overruns.
    std::uint64_t overruns() const { return overruns_.load(std::memory_order_acquire); }
    std::uint64_t lostFrames() const { return lostFrames_.load(std::memory_order_acquire); }
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    QString failure() const { return failed() ? failure_ : QString(); }

private:
    void run();
    void finish(WaveHeader *h, std::uint32_t bytes, bool notify);
    void fail(const QString &why);
    void stopThread();

    std::unique_ptr<CaptureSource> source_;
    Options options_;
    SlotQueue queue_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    QString failure_;
    std::atomic<std::uint64_t> overruns_{0};
    std::atomic<std::uint64_t> lostFrames_{0};
    std::uint64_t sourceOverruns_ = 0;
    WaveHeader *current_ = nullptr; // slot being filled (capture side only)
    std::uint32_t filledFrames_ = 0;
    bool starving_ = false;
    std::vector<std::int16_t> period_;
    std::int64_t serial_ = 0;
};

} // namespace audio
