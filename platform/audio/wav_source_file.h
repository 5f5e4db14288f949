#pragma once
// Reading a WAV file for the file device: its PCM format, and its frames converted to 16-bit
// stereo where the conversion is obvious (mono is doubled, 8-bit widened).
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

namespace audio {

struct WavFileFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::int64_t dataOffset = 0;
    std::int64_t dataBytes = 0;
};

// Reads the header chunks. False with *error when the file cannot be read, is not a WAV,
// is not PCM, or has a sample layout that is not converted (only 1 or 2 channels of 8 or 16
// bits are). *note tells about a conversion that will be done.
bool ReadWavFileFormat(const QString &path, WavFileFormat *format, QString *error, QString *note);

class WavFrameReader {
public:
    bool open(const QString &path, QString *error);
    // Up to count frames as 16-bit stereo; fewer at the end of the data (0 after it).
    int read(std::int16_t *out, int count);
    const WavFileFormat &format() const { return format_; }

private:
    QFile file_;
    WavFileFormat format_;
    std::int64_t left_ = 0;
    std::vector<char> raw_;
};

} // namespace audio
