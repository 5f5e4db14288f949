#pragma once
// Writes small WAV files for the capture-file tests.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <cstdint>

namespace audio_test {

inline QByteArray le16(std::uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}
inline QByteArray le32(std::uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// A WAV with the given header fields and raw data bytes.
inline bool WriteWav(const QString &path, std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                     std::uint16_t bits, const QByteArray &data) {
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    QByteArray fmt = le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
    QByteArray body = QByteArray("WAVE") + "fmt " + le32(16) + fmt + "data" + le32(data.size()) + data;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QByteArray("RIFF") + le32(body.size()) + body);
    return true;
}

// 16-bit stereo frames (l, r) as raw data.
inline QByteArray Frames16(std::initializer_list<std::pair<std::int16_t, std::int16_t>> frames) {
    QByteArray d;
    for (auto [l, r] : frames) d += le16(static_cast<std::uint16_t>(l)) + le16(static_cast<std::uint16_t>(r));
    return d;
}

} // namespace audio_test
