#include "platform/audio/wav_source_file.h"

#include <QtEndian>
#include <cstring>

namespace audio {

namespace {

std::uint32_t le32(const char *p) {
    return qFromLittleEndian<std::uint32_t>(p);
}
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
    char head[12];
    if (f.read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return failWith(QStringLiteral("not a WAV file"));
    WavFileFormat w;
    bool haveFmt = false;
    char chunk[8];
    while (f.read(chunk, 8) == 8) {
        const std::uint32_t size = le32(chunk + 4);
        const std::int64_t body = f.pos();
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return failWith(QStringLiteral("broken format chunk"));
            const QByteArray fmt = f.read(std::min<std::uint32_t>(size, 40));
            if (fmt.size() < 16) return failWith(QStringLiteral("broken format chunk"));
            w.formatTag = le16(fmt.constData());
            w.channels = le16(fmt.constData() + 2);
            w.rate = le32(fmt.constData() + 4);
            w.bits = le16(fmt.constData() + 14);
            // WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes are the format tag.
            if (w.formatTag == 0xFFFE && fmt.size() >= 26) w.formatTag = le16(fmt.constData() + 24);
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFmt) return failWith(QStringLiteral("data before the format chunk"));
            w.dataOffset = body;
            w.dataBytes = std::min<std::int64_t>(size, f.size() - body);
            break;
        }
        if (!f.seek(body + size + (size & 1))) break;
    }
    if (!haveFmt) return failWith(QStringLiteral("no format chunk"));
    if (w.dataOffset == 0) return failWith(QStringLiteral("no data chunk"));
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
