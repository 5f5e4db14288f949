#include "platform/riff/wav_repair.h"

#include "platform/riff/riff_file.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>

namespace riff {
namespace {

bool ReadAt(QFile &f, std::int64_t at, uchar *b, int n) {
    return f.seek(at) && f.read(reinterpret_cast<char *>(b), n) == n;
}

// Four printable characters and a size that fits in the file: a chunk header.
bool ChunkAt(QFile &f, std::int64_t at, std::int64_t fileSize, std::int64_t *end) {
    uchar h[8];
    if (at + 8 > fileSize || !ReadAt(f, at, h, 8)) return false;
    for (int i = 0; i < 4; ++i)
        if (h[i] < 0x20 || h[i] > 0x7E) return false;
    const std::int64_t size = qFromLittleEndian<std::uint32_t>(h + 4);
    if (at + 8 + size > fileSize) return false;
    *end = at + 8 + size + (size & 1);
    return true;
}

} // namespace

WavSizes CheckWavSizes(const QString &path) {
    WavSizes s;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return s;
    const std::int64_t fileSize = f.size();
    uchar h[12];
    if (!ReadAt(f, 0, h, 12) || qFromLittleEndian<FourCC>(h) != kRiff ||
        qFromLittleEndian<FourCC>(h + 8) != MakeFourCC("WAVE"))
        return s;
    s.declaredRiff = qFromLittleEndian<std::uint32_t>(h + 4);

    // The chunks by their own sizes, whatever the RIFF size says, up to the data chunk.
    std::int64_t at = 12;
    bool fmt = false;
    while (at + 8 <= fileSize) {
        uchar c[8];
        if (!ReadAt(f, at, c, 8)) return s;
        const FourCC id = qFromLittleEndian<FourCC>(c);
        const std::uint32_t size = qFromLittleEndian<std::uint32_t>(c + 4);
        if (id == MakeFourCC("fmt ") && size >= 16) {
            uchar b[16];
            if (!ReadAt(f, at + 8, b, 16)) return s;
            s.bytesPerSecond = qFromLittleEndian<std::uint32_t>(b + 8);
            s.blockAlign = qFromLittleEndian<std::uint16_t>(b + 12);
            fmt = true;
        }
        if (id == MakeFourCC("data")) {
            if (!fmt) return s;
            s.wav = true;
            s.dataOffset = at + 8;
            s.declaredData = size;
            break;
        }
        at += 8 + std::int64_t(size) + (size & 1);
    }
    if (!s.wav) return s;

    const std::int64_t align = std::max<std::int64_t>(1, s.blockAlign);
    const std::int64_t available = fileSize - s.dataOffset;
    const std::int64_t declaredEnd = s.dataOffset + s.declaredData + (s.declaredData & 1);
    const std::int64_t riffEnd = 8 + std::int64_t(s.declaredRiff);
    const bool riffWrong = riffEnd > fileSize || riffEnd < s.dataOffset;
    std::int64_t data = s.declaredData;
    std::int64_t end = declaredEnd;
    if (s.declaredData > available) {
        data = available;
    } else if ((riffWrong || s.declaredData == 0) && !ChunkAt(f, declaredEnd, fileSize, &end)) {
        // Bytes after the data that are no chunk, in a file never closed (or whose header
        // was written for no audio and never updated): audio.
        data = available;
    }
    data = std::min<std::int64_t>(data - data % align, UINT32_MAX - 1 - s.dataOffset);
    if (data != s.declaredData) end = s.dataOffset + data + (data & 1);
    // Further chunks (a tag list) stay inside the RIFF chunk.
    for (std::int64_t next = end; ChunkAt(f, end, fileSize, &next);) end = next;
    end = std::min(end, fileSize);
    s.data = std::uint32_t(data);
    s.riff = data != s.declaredData || riffWrong ? std::uint32_t(end - 8) : s.declaredRiff;
    return s;
}

RepairResult RepairWavSizes(const QString &path, WavSizes *out) {
    const WavSizes s = CheckWavSizes(path);
    if (out) *out = s;
    if (!s.wav) return RepairResult::NotWav;
    if (s.agrees()) return RepairResult::Agrees;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return RepairResult::Failed;
    uchar b[4];
    qToLittleEndian(s.riff, b);
    if (!f.seek(4) || f.write(reinterpret_cast<const char *>(b), 4) != 4) return RepairResult::Failed;
    qToLittleEndian(s.data, b);
    if (!f.seek(s.dataOffset - 4) || f.write(reinterpret_cast<const char *>(b), 4) != 4)
        return RepairResult::Failed;
    return f.flush() ? RepairResult::Repaired : RepairResult::Failed;
}

} // namespace riff
