#include "platform/audio/wav_source_file.h"

#include "platform/riff/wav_reader.h"

#include <QSysInfo>
#include <QtEndian>

namespace audio {

namespace {

std::uint16_t le16(const char *p) {
    return qFromLittleEndian<std::uint16_t>(p);
}

} // namespace

bool ReadWavFileFormat(const QString &path, WavFileFormat *format, QString *error, QString *note) {
    auto failWith = [&](const QString &why) {
        if (error) *error = path + QStringLiteral(": ") + why;
        return false;
    };
    QFile f(path);
    if (!f.exists()) return failWith(QStringLiteral("file not found"));
    if (!f.open(QIODevice::ReadOnly)) return failWith(QStringLiteral("cannot be read: ") + f.errorString());
    f.close();
    const auto wav = riff::ReadWav(path);
    if (!wav) return failWith(QStringLiteral("not a WAV file with a format and a data chunk"));
    WavFileFormat w;
    w.formatTag = wav->format.wFormatTag == 0xFFFE ? wav->format.subFormatTag : wav->format.wFormatTag;
    w.channels = wav->format.nChannels;
    w.rate = wav->format.nSamplesPerSec;
    w.bits = wav->format.wBitsPerSample;
    w.dataOffset = wav->dataOffset;
    w.dataBytes = wav->dataSize;
    if (w.formatTag != 1) return failWith(QStringLiteral("not PCM (format %1)").arg(w.formatTag));
    if (w.channels != 1 && w.channels != 2)
        return failWith(QStringLiteral("%1 channels; only mono and stereo are played").arg(w.channels));
    if (w.bits != 8 && w.bits != 16)
        return failWith(QStringLiteral("%1-bit samples; only 8 and 16 bits are played").arg(w.bits));
    if (note) {
        QStringList done;
        if (w.channels == 1) done << QStringLiteral("mono played as stereo");
        if (w.bits == 8) done << QStringLiteral("8-bit samples widened to 16 bits");
        *note = done.isEmpty() ? QString() : path + QStringLiteral(": ") + done.join(QStringLiteral(", "));
    }
    *format = w;
    return true;
}

bool WavFrameReader::open(const QString &path, QString *error) {
    if (!ReadWavFileFormat(path, &format_, error, nullptr)) return false;
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly) || !file_.seek(format_.dataOffset)) {
        if (error) *error = path + QStringLiteral(": cannot be read");
        return false;
    }
    left_ = format_.dataBytes;
    return true;
}

int WavFrameReader::read(std::int16_t *out, int count) {
    const int frameBytes = format_.channels * format_.bits / 8;
    const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(count) * frameBytes, left_);
    if (frameBytes == 4 && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // 16-bit stereo is already the delivered layout: no copy and no conversion.
        const qint64 got = want > 0 ? file_.read(reinterpret_cast<char *>(out), want) : 0;
        if (got <= 0) {
            left_ = 0;
            return 0;
        }
        left_ -= got;
        return static_cast<int>(got / frameBytes);
    }
    raw_.resize(static_cast<std::size_t>(want));
    const qint64 got = want > 0 ? file_.read(raw_.data(), want) : 0;
    if (got <= 0) {
        left_ = 0;
        return 0;
    }
    left_ -= got;
    const int frames = static_cast<int>(got / frameBytes);
    for (int i = 0; i < frames; ++i) {
        const char *p = raw_.data() + static_cast<std::size_t>(i) * frameBytes;
        std::int16_t l, r;
        if (format_.bits == 16) {
            l = static_cast<std::int16_t>(le16(p));
            r = format_.channels == 2 ? static_cast<std::int16_t>(le16(p + 2)) : l;
        } else {
            l = static_cast<std::int16_t>((static_cast<unsigned char>(p[0]) - 128) * 256);
            r = format_.channels == 2
                    ? static_cast<std::int16_t>((static_cast<unsigned char>(p[1]) - 128) * 256)
                    : l;
        }
        out[2 * i] = l;
        out[2 * i + 1] = r;
    }
    return frames;
}

} // namespace audio
