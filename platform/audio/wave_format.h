#pragma once
// The PCM format a capture device is opened with, and the header of one capture slot as the
// device and the program share it. The device thread writes a slot's samples, then its byte
// count, then sets WHDR_DONE (release); the program reads WHDR_DONE (acquire) before it
// touches the samples, and touches them only until it queues the slot again.
#include <atomic>
#include <cstdint>

namespace audio {

// The format bits a device offers (16-bit stereo at 44.1 and at 48 kHz).
inline constexpr std::uint32_t WAVE_FORMAT_4S16 = 0x0800;
inline constexpr std::uint32_t WAVE_FORMAT_48S16 = 0x8000;

// Slot flags.
inline constexpr std::uint32_t WHDR_DONE = 0x01;
inline constexpr std::uint32_t WHDR_PREPARED = 0x02;
inline constexpr std::uint32_t WHDR_INQUEUE = 0x10;

struct WaveFormat {
    std::uint16_t wFormatTag = 1; // PCM
    std::uint16_t nChannels = 2;
    std::uint32_t nSamplesPerSec = 44100;
    std::uint32_t nAvgBytesPerSec = 176400;
    std::uint16_t nBlockAlign = 4;
    std::uint16_t wBitsPerSample = 16;
    std::uint16_t cbSize = 0;
};

// 16-bit stereo PCM at the given rate.
inline WaveFormat StereoPcm16(std::uint32_t rate) {
    WaveFormat f;
    f.nSamplesPerSec = rate;
    f.nBlockAlign = static_cast<std::uint16_t>(f.nChannels * 16 / 8);
    f.nAvgBytesPerSec = rate * 2 * f.nChannels;
    return f;
}

// One capture slot: lpData points at dwBufferLength bytes of interleaved 16-bit samples,
// left then right. Copies carry the values of the atomic fields.
struct WaveHeader {
    std::int16_t *lpData = nullptr;
    std::uint32_t dwBufferLength = 0;
    std::atomic<std::uint32_t> dwBytesRecorded{0};
    std::uintptr_t dwUser = 0;
    std::atomic<std::uint32_t> dwFlags{0};

    WaveHeader() = default;
    WaveHeader(const WaveHeader &o) { *this = o; }
    WaveHeader &operator=(const WaveHeader &o) {
        lpData = o.lpData;
        dwBufferLength = o.dwBufferLength;
        dwBytesRecorded.store(o.dwBytesRecorded.load(std::memory_order_relaxed), std::memory_order_relaxed);
        dwUser = o.dwUser;
        dwFlags.store(o.dwFlags.load(std::memory_order_acquire), std::memory_order_relaxed);
        return *this;
    }
    bool done() const { return (dwFlags.load(std::memory_order_acquire) & WHDR_DONE) != 0; }
};

} // namespace audio
