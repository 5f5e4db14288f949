#pragma once
// A stream of captured 16-bit stereo frames from one device. The capture thread is its only
// user once it is open; open and close run on the thread that owns the device.
#include <QString>
#include <cstdint>

namespace audio {

// A capture thread reads a fifth of a second at a time: it wakes at most 5 times a second.
inline constexpr int WakesPerSecond = 5;

class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    // Prepares capture at rate; false with *error when the device refuses the format.
    virtual bool open(std::uint32_t rate, QString *error) = 0;
    // Waits for the next frames as a sound card delivers them and copies at most maxFrames
    // into frames (interleaved left, right). Returns the number copied, or -1 when the
    // device is gone (*error says why).
    virtual int read(std::int16_t *frames, int maxFrames, QString *error) = 0;
    // Frames per read that suit the device.
    virtual int periodFrames() const = 0;
    // Times the device itself lost audio since open, and the frames it lost then.
    virtual std::uint64_t overruns() const { return 0; }
    virtual std::uint64_t lostFrames() const { return 0; }
    virtual void close() {}
};

// Real time: read waits until the frames would have been recorded. Immediate: read returns
// at once (tests drive the same sources without real time).
enum class Pacing { RealTime, Immediate };

} // namespace audio
