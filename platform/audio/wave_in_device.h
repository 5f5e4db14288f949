#pragma once
// One open capture device: a thread reads the source, whatever period it delivers, and fills
// the queued slots in queue order (re-chunking); a filled slot is marked done with the bytes
// recorded. The slots filled at one wake of the thread are told to the owner in one go: by a
// posted event, by a callback on the capture thread, or not at all (it polls). The capture
// thread never waits for its owner: with no queued slot it keeps the audio in its backlog
// and hands it on, in order, as slots come back; only a full backlog loses audio, and that
// is counted.
#include "platform/audio/backlog.h"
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

// What a window receiver gets: the headers of the slots filled, in fill order (WIM_DATA), or
// none (WIM_DEVICE_LOST), and the serial of the opening that produced them, so that events of
// an earlier opening can be told apart.
class WaveInEvent : public QEvent {
public:
    static QEvent::Type dataType();
    static QEvent::Type lostType();
    WaveInEvent(QEvent::Type type, std::vector<WaveHeader *> h, std::int64_t openSerial)
        : QEvent(type), headers(std::move(h)), serial(openSerial) {}
    std::vector<WaveHeader *> headers;
    std::int64_t serial;
};

class WaveInDevice {
public:
    enum class Notify { None, Window, Function };
    // Called on the capture thread with WIM_DATA and the slots filled since the last call (in
    // fill order), or WIM_DEVICE_LOST and none.
    using Callback = void (*)(WaveInDevice *device, std::uint32_t msg, void *instance,
                              WaveHeader *const *headers, int count);
    struct Options {
        Notify notify = Notify::None;
        QObject *window = nullptr;   // Window: receives WaveInEvents
        Callback function = nullptr; // Function
        void *instance = nullptr;
        bool manual = false; // no thread: the owner calls pump()
        // Frames the backlog may hold; -1: BacklogSeconds at the format's rate.
        std::int64_t backlogFrames = -1;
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
    // Stops the capture thread (the device stays open) and hands on what it still holds: the
    // backlog into the queued slots, then the slot being filled with the bytes it has, told
    // to the owner as usual. True when a slot was filled: the owner handles and queues those
    // again and calls once more until nothing is left.
    bool handOverRest();
    void close();

    // Manual mode: reads one period from the source and delivers it on the calling thread.
    // Returns the frames delivered, or -1 when the device failed.
    int pump();
    // Feeds frames as if the device had captured them (capture thread, or the harness): the
    // backlog first, then these, into the queued slots; what finds no slot waits in the
    // backlog. The slots filled are then told to the owner in one go.
    void deliver(const std::int16_t *frames, int count);

    // Stretches of audio lost because the backlog was full, plus the device's own losses.
    std::uint64_t overruns() const { return overruns_.load(std::memory_order_acquire); }
    // Frames lost because the backlog was full, or lost by the device before they came.
    std::uint64_t lostFrames() const { return lostFrames_.load(std::memory_order_acquire); }
    // Frames waiting in the backlog (capture side; the owner reads it only as a statistic).
    std::int64_t backlogFrames() const { return backlogFrames_.load(std::memory_order_acquire); }
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    QString failure() const { return failed() ? failure_ : QString(); }
    // When the capture thread last got audio from the source (base::clock() milliseconds), or
    // -1 before the first: where a gap begins, however late the owner hears of the failure.
    std::int64_t lastAudioMs() const { return lastAudioMs_.load(std::memory_order_acquire); }

private:
    void run();
    void finish(WaveHeader *h, std::uint32_t bytes, bool notify);
    bool takeSlot();
    void completeSlotIfFull();
    void drainBacklog();
    void keep(const std::int16_t *frames, std::int64_t count);
    void notifyFilled();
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
    std::atomic<std::int64_t> lastAudioMs_{-1};
    std::uint64_t sourceOverruns_ = 0;
    std::uint64_t sourceLostFrames_ = 0;
    WaveHeader *current_ = nullptr; // slot being filled (capture side only)
    std::uint32_t filledFrames_ = 0;
    bool losing_ = false; // the last audio offered found the backlog full
    Backlog backlog_;
    std::atomic<std::int64_t> backlogFrames_{0};
    std::vector<WaveHeader *> filled_; // slots filled since the owner was last told
    std::vector<std::int16_t> period_;
    std::int64_t serial_ = 0;
};

} // namespace audio
