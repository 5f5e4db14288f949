#pragma once
// Little-endian integers as file bytes, for building and checking RIFF fixtures.
#include <QByteArray>
#include <QtEndian>
#include <cstdint>

namespace testprobe {

inline QByteArray Le32(std::uint32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, reinterpret_cast<uchar *>(b.data()));
    return b;
}

inline QByteArray Le16(std::uint16_t v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, reinterpret_cast<uchar *>(b.data()));
    return b;
}

} // namespace testprobe
