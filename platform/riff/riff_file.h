#pragma once
// A RIFF file opened for chunked reading or writing: create a chunk (with a form type for
// "RIFF" and "LIST"), write, descend into a chunk, read, ascend out of it (patching the size
// of a chunk being written and adding its pad byte), seek. Declared sizes read from a file
// are never trusted beyond the bytes the file (and the enclosing chunk) really holds.
#include <QFile>
#include <QString>
#include <cstdint>

namespace riff {

using FourCC = std::uint32_t;

// "WAVE" -> the little-endian code as it appears in the file.
constexpr FourCC MakeFourCC(const char (&s)[5]) {
    return FourCC(std::uint8_t(s[0])) | FourCC(std::uint8_t(s[1])) << 8 | FourCC(std::uint8_t(s[2])) << 16 |
           FourCC(std::uint8_t(s[3])) << 24;
}
FourCC MakeFourCC(const QString &text); // first four characters, Latin-1, blank-padded
QString FourCCText(FourCC code);

constexpr FourCC kRiff = MakeFourCC("RIFF");
constexpr FourCC kList = MakeFourCC("LIST");

// Results of the chunk calls; 0 is success. The numbers are what the error reports show.
enum class Status : int {
    Ok = 0,
    NotOpen = 1,
    CannotOpen = 2,
    CannotRead = 3,
    CannotWrite = 4,
    CannotSeek = 5,
    ChunkNotFound = 6,
    TooLarge = 7, // a chunk would pass the 32-bit size limit
    DiskFull = 8, // a write found no room on the disk (or the user's quota is used up)
};

struct ChunkInfo {
    FourCC ckid = 0;
    std::uint32_t cksize = 0;      // data bytes (form type included for RIFF/LIST), pad excluded
    FourCC fccType = 0;            // form type of RIFF and LIST chunks
    std::int64_t dwDataOffset = 0; // file offset of the data (of the form type for RIFF/LIST)
    bool dirty = false;            // created by this handle: its size is patched on ascend
    bool truncated = false;        // read: the declared size passed the end; cksize is clamped
};

enum CreateFlags : unsigned { CreateChunk = 0, CreateRiff = 0x20, CreateList = 0x40 };
enum DescendFlags : unsigned { FindAny = 0, FindChunk = 0x10, FindRiff = 0x20, FindList = 0x40 };
enum class Origin { Set, Current, End };
enum class OpenMode {
    Read,
    ReadWrite,
    Create,    // create or replace, read and write
    CreateNew, // create; fails when the file exists (never replaces another file)
};

class RiffFile {
public:
    RiffFile() = default;
    ~RiffFile() { close(); }
    RiffFile(const RiffFile &) = delete;
    RiffFile &operator=(const RiffFile &) = delete;

    Status open(const QString &path, OpenMode mode);
    bool isOpen() const { return file_.isOpen(); }
    Status close();

    // Writes the chunk header at the current position (id, size placeholder and, with
    // CreateRiff/CreateList, the form type) and leaves the position at the chunk's data.
    Status createChunk(ChunkInfo &ck, unsigned flags);
    // Bytes written, or -1.
    std::int64_t write(const void *data, std::int64_t len);
    // Bytes read (fewer at the end of the file), or -1.
    std::int64_t read(void *data, std::int64_t len);
    // Finds the next chunk from the current position, inside parent when given: any chunk,
    // or the chunk with ck.ckid (FindChunk), or a RIFF/LIST chunk with ck.fccType (FindRiff,
    // FindList; fccType 0 accepts any form type). On success the position is at its data.
    Status descend(ChunkInfo &ck, const ChunkInfo *parent, unsigned flags);
    // Leaves the chunk: a chunk being written gets its size from the current position and a
    // pad byte when odd; the position goes to the end of the chunk, pad included.
    Status ascend(ChunkInfo &ck);
    // Writes size into the header of a chunk being written, without leaving the chunk or
    // moving the position: keeps the header true while the chunk grows.
    Status patchSize(const ChunkInfo &ck, std::uint32_t size);
    // New position, or -1.
    std::int64_t seek(std::int64_t offset, Origin origin);
    // Cuts the file to size bytes (what lies beyond is given back to the disk) and puts the
    // position there.
    Status truncate(std::int64_t size);
    std::int64_t pos() const { return file_.pos(); }
    std::int64_t size() const { return file_.size(); }
    // The result of the last call.
    Status lastStatus() const { return last_; }

private:
    Status fail(Status s) { return last_ = s; }
    bool readU32(std::uint32_t &v);
    bool writeU32(std::uint32_t v);
    Status writeFailure() const;

    QFile file_;
    Status last_ = Status::Ok;
};

} // namespace riff
