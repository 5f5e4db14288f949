#include "platform/riff/riff_file.h"

#include <QtEndian>
#include <algorithm>
#include <cerrno>

namespace riff {

FourCC MakeFourCC(const QString &text) {
    QByteArray b = text.left(4).toLatin1();
    while (b.size() < 4) b.append(' ');
    return FourCC(std::uint8_t(b[0])) | FourCC(std::uint8_t(b[1])) << 8 | FourCC(std::uint8_t(b[2])) << 16 |
           FourCC(std::uint8_t(b[3])) << 24;
}

QString FourCCText(FourCC code) {
    char s[4];
    for (int i = 0; i < 4; ++i) s[i] = char((code >> (8 * i)) & 0xFF);
    return QString::fromLatin1(s, 4);
}

Status RiffFile::open(const QString &path, OpenMode mode) {
    close();
    file_.setFileName(path);
    QIODevice::OpenMode m = QIODevice::ReadOnly;
    switch (mode) {
    case OpenMode::Read:
        m = QIODevice::ReadOnly;
        break;
    case OpenMode::ReadWrite:
        m = QIODevice::ReadWrite;
        break;
    case OpenMode::Create:
        m = QIODevice::ReadWrite | QIODevice::Truncate;
        break;
    case OpenMode::CreateNew:
        m = QIODevice::ReadWrite | QIODevice::NewOnly;
        break;
    }
    // Writes go straight to the file so that a failing write is reported by that call.
    if (mode != OpenMode::Read) m |= QIODevice::Unbuffered;
    // What this layer creates are temporary recordings: private to the user from the start.
    const bool creates = mode == OpenMode::Create || mode == OpenMode::CreateNew;
    errno = 0;
    if (!(creates ? file_.open(m, QFileDevice::ReadOwner | QFileDevice::WriteOwner) : file_.open(m)))
        return fail(creates && (errno == ENOSPC || errno == EDQUOT) ? Status::DiskFull : Status::CannotOpen);
    return fail(Status::Ok);
}

Status RiffFile::close() {
    if (!file_.isOpen()) return fail(Status::NotOpen);
    bool ok = file_.flush();
    file_.close();
    return fail(ok ? Status::Ok : Status::CannotWrite);
}

bool RiffFile::readU32(std::uint32_t &v) {
    uchar b[4];
    if (file_.read(reinterpret_cast<char *>(b), 4) != 4) return false;
    v = qFromLittleEndian<std::uint32_t>(b);
    return true;
}

bool RiffFile::writeU32(std::uint32_t v) {
    uchar b[4];
    qToLittleEndian(v, b);
    errno = 0;
    return file_.write(reinterpret_cast<const char *>(b), 4) == 4;
}

// Why the write just made failed: no room on the disk, or another reason.
Status RiffFile::writeFailure() const {
    const bool full = errno == ENOSPC || errno == EDQUOT || file_.error() == QFileDevice::ResourceError;
    return full ? Status::DiskFull : Status::CannotWrite;
}

Status RiffFile::createChunk(ChunkInfo &ck, unsigned flags) {
    if (!file_.isOpen()) return fail(Status::NotOpen);
    if (flags & CreateRiff)
        ck.ckid = kRiff;
    else if (flags & CreateList)
        ck.ckid = kList;
    const bool form = flags & (CreateRiff | CreateList);
    ck.cksize = form ? 4 : 0;
    ck.dirty = true;
    ck.truncated = false;
    if (!writeU32(ck.ckid) || !writeU32(ck.cksize)) return fail(writeFailure());
    ck.dwDataOffset = file_.pos();
    if (form && !writeU32(ck.fccType)) return fail(writeFailure());
    return fail(Status::Ok);
}

std::int64_t RiffFile::write(const void *data, std::int64_t len) {
    if (!file_.isOpen()) {
        fail(Status::NotOpen);
        return -1;
    }
    if (len < 0) {
        fail(Status::CannotWrite);
        return -1;
    }
    // A write the disk took only in part is continued: the next call says why it stopped.
    const char *bytes = static_cast<const char *>(data);
    std::int64_t done = 0;
    while (done < len) {
        errno = 0;
        const std::int64_t n = file_.write(bytes + done, len - done);
        if (n <= 0) {
            fail(writeFailure());
            return -1;
        }
        done += n;
    }
    fail(Status::Ok);
    return done;
}

std::int64_t RiffFile::read(void *data, std::int64_t len) {
    if (!file_.isOpen()) {
        fail(Status::NotOpen);
        return -1;
    }
    const std::int64_t n = len < 0 ? -1 : file_.read(static_cast<char *>(data), len);
    fail(n < 0 ? Status::CannotRead : Status::Ok);
    return n;
}

Status RiffFile::descend(ChunkInfo &ck, const ChunkInfo *parent, unsigned flags) {
    if (!file_.isOpen()) return fail(Status::NotOpen);
    const std::int64_t fileEnd = file_.size();
    std::int64_t end = fileEnd;
    std::int64_t start = file_.pos();
    if (parent) {
        end = std::min<std::int64_t>(end, parent->dwDataOffset + std::int64_t(parent->cksize));
        if (parent->ckid == kRiff || parent->ckid == kList)
            start = std::max<std::int64_t>(start, parent->dwDataOffset + 4);
    }
    const FourCC wantId = ck.ckid;
    const FourCC wantType = ck.fccType;
    while (start + 8 <= end) {
        if (!file_.seek(start)) return fail(Status::CannotSeek);
        std::uint32_t id = 0, declared = 0;
        if (!readU32(id) || !readU32(declared)) return fail(Status::CannotRead);
        const std::int64_t dataOffset = start + 8;
        const std::int64_t available = end - dataOffset;
        const bool form = id == kRiff || id == kList;
        FourCC type = 0;
        bool hasType = false;
        if (form && available >= 4 && declared >= 4) {
            if (!readU32(type)) return fail(Status::CannotRead);
            hasType = true;
        }
        bool match = false;
        if (flags & FindRiff)
            match = id == kRiff && hasType && (wantType == 0 || type == wantType);
        else if (flags & FindList)
            match = id == kList && hasType && (wantType == 0 || type == wantType);
        else if (flags & FindChunk)
            match = id == wantId;
        else
            match = true;
        if (match) {
            ck.ckid = id;
            ck.truncated = std::int64_t(declared) > available;
            ck.cksize = ck.truncated ? std::uint32_t(available) : declared;
            ck.fccType = hasType ? type : 0;
            ck.dwDataOffset = dataOffset;
            ck.dirty = false;
            if (!file_.seek(dataOffset + (hasType ? 4 : 0))) return fail(Status::CannotSeek);
            return fail(Status::Ok);
        }
        start = dataOffset + std::int64_t(declared) + (declared & 1);
    }
    return fail(Status::ChunkNotFound);
}

Status RiffFile::ascend(ChunkInfo &ck) {
    if (!file_.isOpen()) return fail(Status::NotOpen);
    if (ck.dirty) {
        const std::int64_t size = file_.pos() - ck.dwDataOffset;
        if (size < 0) return fail(Status::CannotSeek);
        if (size > std::int64_t(UINT32_MAX)) return fail(Status::TooLarge);
        ck.cksize = std::uint32_t(size);
        if (!file_.seek(ck.dwDataOffset - 4)) return fail(Status::CannotSeek);
        if (!writeU32(ck.cksize)) return fail(Status::CannotWrite);
        if (!file_.seek(ck.dwDataOffset + size)) return fail(Status::CannotSeek);
        if (size & 1) {
            const char pad = 0;
            if (file_.write(&pad, 1) != 1) return fail(Status::CannotWrite);
        }
        ck.dirty = false;
        return fail(Status::Ok);
    }
    const std::int64_t next = ck.dwDataOffset + std::int64_t(ck.cksize) + (ck.cksize & 1);
    if (!file_.seek(std::min<std::int64_t>(next, file_.size()))) return fail(Status::CannotSeek);
    return fail(Status::Ok);
}

Status RiffFile::patchSize(const ChunkInfo &ck, std::uint32_t size) {
    if (!file_.isOpen()) return fail(Status::NotOpen);
    const std::int64_t here = file_.pos();
    if (!file_.seek(ck.dwDataOffset - 4)) return fail(Status::CannotSeek);
    const bool written = writeU32(size);
    if (!file_.seek(here)) return fail(Status::CannotSeek);
    return fail(written ? Status::Ok : Status::CannotWrite);
}

Status RiffFile::truncate(std::int64_t size) {
    if (!file_.isOpen()) return fail(Status::NotOpen);
    if (size < 0 || !file_.resize(size)) return fail(Status::CannotWrite);
    if (!file_.seek(size)) return fail(Status::CannotSeek);
    return fail(Status::Ok);
}

std::int64_t RiffFile::seek(std::int64_t offset, Origin origin) {
    if (!file_.isOpen()) {
        fail(Status::NotOpen);
        return -1;
    }
    std::int64_t base = 0;
    if (origin == Origin::Current)
        base = file_.pos();
    else if (origin == Origin::End)
        base = file_.size();
    const std::int64_t target = base + offset;
    if (target < 0 || !file_.seek(target)) {
        fail(Status::CannotSeek);
        return -1;
    }
    fail(Status::Ok);
    return target;
}

} // namespace riff
