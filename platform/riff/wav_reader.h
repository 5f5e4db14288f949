#pragma once
// Reading a PCM WAV file's format, the place and size of its audio and its tag list, by the
// chunk sizes only (bytes after the RIFF chunk are ignored).
#include "platform/riff/info_tags.h"
#include <cstdint>
#include <optional>

namespace riff {

struct WavFormat {
    std::uint16_t wFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;
    // WAVE_FORMAT_EXTENSIBLE (0xFFFE): the first two bytes of the sub-format; else 0.
    std::uint16_t subFormatTag = 0;
};

struct WavContents {
    std::uint32_t riffSize = 0; // as declared
    WavFormat format;
    std::int64_t dataOffset = 0;        // file offset of the first audio byte
    std::uint32_t dataSize = 0;         // audio bytes (clamped to what the file holds)
    bool dataTruncated = false;         // the declared data size passed the end of the file
    std::optional<QList<InfoTag>> tags; // the LIST "INFO" sub-chunks, when there is one
};

// nullopt unless the file is a RIFF "WAVE" with a "fmt " of at least 16 bytes and a "data".
std::optional<WavContents> ReadWav(const QString &fileName);
// The audio bytes of a file ReadWav accepts (empty otherwise).
QByteArray ReadWavData(const QString &fileName);

} // namespace riff
