#include "platform/riff/wav_reader.h"

#include <QtEndian>

namespace riff {

std::optional<WavContents> ReadWav(const QString &fileName) {
    RiffFile f;
    if (f.open(fileName, OpenMode::Read) != Status::Ok) return std::nullopt;
    ChunkInfo riffCk;
    riffCk.fccType = MakeFourCC("WAVE");
    if (f.descend(riffCk, nullptr, FindRiff) != Status::Ok) return std::nullopt;
    WavContents w;
    w.riffSize = riffCk.cksize;
    const std::int64_t body = f.pos();

    ChunkInfo fmt;
    fmt.ckid = MakeFourCC("fmt ");
    if (f.descend(fmt, &riffCk, FindChunk) != Status::Ok || fmt.cksize < 16) return std::nullopt;
    uchar b[26];
    const int fmtBytes = fmt.cksize >= 26 ? 26 : 16;
    if (f.read(b, fmtBytes) != fmtBytes) return std::nullopt;
    w.format.wFormatTag = qFromLittleEndian<std::uint16_t>(b);
    w.format.nChannels = qFromLittleEndian<std::uint16_t>(b + 2);
    w.format.nSamplesPerSec = qFromLittleEndian<std::uint32_t>(b + 4);
    w.format.nAvgBytesPerSec = qFromLittleEndian<std::uint32_t>(b + 8);
    w.format.nBlockAlign = qFromLittleEndian<std::uint16_t>(b + 12);
    w.format.wBitsPerSample = qFromLittleEndian<std::uint16_t>(b + 14);
    if (w.format.wFormatTag == 0xFFFE && fmtBytes == 26)
        w.format.subFormatTag = qFromLittleEndian<std::uint16_t>(b + 24);

    if (f.seek(body, Origin::Set) < 0) return std::nullopt;
    ChunkInfo data;
    data.ckid = MakeFourCC("data");
    if (f.descend(data, &riffCk, FindChunk) != Status::Ok) return std::nullopt;
    w.dataOffset = data.dwDataOffset;
    w.dataSize = data.cksize;
    w.dataTruncated = data.truncated;
    f.close();
    w.tags = ReadInfoList(fileName);
    return w;
}

QByteArray ReadWavData(const QString &fileName) {
    const auto w = ReadWav(fileName);
    if (!w) return {};
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(w->dataOffset)) return {};
    return f.read(w->dataSize);
}

} // namespace riff
