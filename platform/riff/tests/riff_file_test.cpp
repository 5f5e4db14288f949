#include "platform/riff/riff_file.h"
#include "platform/riff/tests/audio_probe.h"
#include "platform/riff/tests/riff_bytes.h"
#include "platform/riff/wav_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testprobe::Le32;

using namespace riff;

namespace {

QByteArray FileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The 16 format bytes of 44.1 kHz 16-bit stereo PCM.
QByteArray PcmFormat() {
    QByteArray b;
    b += QByteArray::fromHex("0100"
                             "0200");
    b += Le32(44100) + Le32(176400);
    b += QByteArray::fromHex("0400"
                             "1000");
    return b;
}

// Writes RIFF WAVE / fmt / data(audio) and returns the file's bytes.
void WriteWav(RiffFile &f, const QByteArray &audio, ChunkInfo &riffCk, ChunkInfo &data) {
    riffCk.fccType = MakeFourCC("WAVE");
    ASSERT_EQ(f.createChunk(riffCk, CreateRiff), Status::Ok);
    ChunkInfo fmt;
    fmt.ckid = MakeFourCC("fmt ");
    ASSERT_EQ(f.createChunk(fmt, CreateChunk), Status::Ok);
    ASSERT_EQ(f.write(PcmFormat().constData(), 16), 16);
    ASSERT_EQ(f.ascend(fmt), Status::Ok);
    data.ckid = MakeFourCC("data");
    ASSERT_EQ(f.createChunk(data, CreateChunk), Status::Ok);
    ASSERT_EQ(f.write(audio.constData(), audio.size()), audio.size());
}

class RiffFileTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(RiffFileTest, WavHeaderAndOddChunksAreByteExact) {
    RiffFile f;
    ASSERT_EQ(f.open(path("a.wav"), OpenMode::Create), Status::Ok);
    ChunkInfo riffCk, data;
    WriteWav(f, QByteArray("\x01\x02\x03", 3), riffCk, data);
    ASSERT_EQ(f.ascend(data), Status::Ok);
    ChunkInfo list;
    list.fccType = MakeFourCC("INFO");
    ASSERT_EQ(f.createChunk(list, CreateList), Status::Ok);
    ChunkInfo nam;
    nam.ckid = MakeFourCC("INAM");
    ASSERT_EQ(f.createChunk(nam, CreateChunk), Status::Ok);
    ASSERT_EQ(f.write("abc", 3), 3);
    ASSERT_EQ(f.ascend(nam), Status::Ok);
    ASSERT_EQ(f.ascend(list), Status::Ok);
    ASSERT_EQ(f.ascend(riffCk), Status::Ok);
    ASSERT_EQ(f.close(), Status::Ok);

    QByteArray want = "RIFF" + Le32(4 + 24 + 8 + 4 + 8 + 4 + 8 + 4) + "WAVE";
    want += "fmt " + Le32(16) + PcmFormat();
    want += "data" + Le32(3) + QByteArray("\x01\x02\x03\x00", 4);
    want += "LIST" + Le32(4 + 8 + 4) + "INFO";
    want += "INAM" + Le32(3) + QByteArray("abc\0", 4);
    EXPECT_EQ(FileBytes(path("a.wav")).toHex(), want.toHex());
}

TEST_F(RiffFileTest, SeekBackBeforeAscendShortensTheChunkAndLeavesTheTailUnread) {
    RiffFile f;
    ASSERT_EQ(f.open(path("t.wav"), OpenMode::Create), Status::Ok);
    ChunkInfo riffCk, data;
    const QByteArray audio(400, '\x11');
    WriteWav(f, audio, riffCk, data);
    ASSERT_GE(f.seek(-100, Origin::Current), 0);
    ASSERT_EQ(f.ascend(data), Status::Ok);
    ASSERT_EQ(f.ascend(riffCk), Status::Ok);
    ASSERT_EQ(f.close(), Status::Ok);

    // The file keeps its 444 bytes; the chunks say 300 bytes of audio.
    EXPECT_EQ(FileBytes(path("t.wav")).size(), 44 + 400);
    const auto w = ReadWav(path("t.wav"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->dataSize, 300u);
    EXPECT_EQ(w->riffSize, 4u + 24 + 8 + 300);
    EXPECT_FALSE(w->tags.has_value());
    EXPECT_EQ(ReadWavData(path("t.wav")), audio.left(300));

    const auto probe = testprobe::Ffprobe(path("t.wav"));
    ASSERT_TRUE(probe) << "ffprobe rejected the file";
    EXPECT_EQ(probe->samples, 75);
    EXPECT_EQ(probe->sampleRate, 44100);
    EXPECT_EQ(probe->channels, 2);
    EXPECT_EQ(testprobe::SoxiSamples(path("t.wav")), 75);
}

TEST_F(RiffFileTest, DescendSkipsOddChunksAndFindsByIdAndFormType) {
    QByteArray chunks = "WAVE";
    chunks += "junk" + Le32(1) + QByteArray("x\0", 2);
    chunks += "LIST" + Le32(4) + "adtl";
    chunks += "LIST" + Le32(4 + 8 + 2) + "INFO" + "IART" + Le32(2) + "AB";
    WriteFile(path("d.wav"), "RIFF" + Le32(std::uint32_t(chunks.size())) + chunks);

    RiffFile f;
    ASSERT_EQ(f.open(path("d.wav"), OpenMode::Read), Status::Ok);
    ChunkInfo riffCk;
    ASSERT_EQ(f.descend(riffCk, nullptr, FindRiff), Status::Ok);
    EXPECT_EQ(riffCk.fccType, MakeFourCC("WAVE"));
    const std::int64_t body = f.pos();
    EXPECT_EQ(body, 12);

    ChunkInfo list;
    list.fccType = MakeFourCC("INFO");
    ASSERT_EQ(f.descend(list, &riffCk, FindList), Status::Ok);
    ChunkInfo art;
    art.ckid = MakeFourCC("IART");
    ASSERT_EQ(f.descend(art, &list, FindChunk), Status::Ok);
    char v[2];
    ASSERT_EQ(f.read(v, 2), 2);
    EXPECT_EQ(QByteArray(v, 2), "AB");
    ASSERT_EQ(f.ascend(art), Status::Ok);
    ChunkInfo none;
    none.ckid = MakeFourCC("INAM");
    EXPECT_EQ(f.descend(none, &list, FindChunk), Status::ChunkNotFound);

    ASSERT_GE(f.seek(body, Origin::Set), 0);
    ChunkInfo junk;
    ASSERT_EQ(f.descend(junk, &riffCk, FindAny), Status::Ok);
    EXPECT_EQ(junk.ckid, MakeFourCC("junk"));
    EXPECT_EQ(junk.cksize, 1u);
}

TEST_F(RiffFileTest, DeclaredSizesBeyondTheFileAreClamped) {
    // A data chunk claiming 4 GB in a file that holds 6 audio bytes.
    QByteArray bytes = "RIFF" + Le32(0xFFFFFFF0u) + "WAVE";
    bytes += "fmt " + Le32(16) + PcmFormat();
    bytes += "data" + Le32(0xFFFFFF00u) + QByteArray(6, '\x22');
    WriteFile(path("c.wav"), bytes);

    const auto w = ReadWav(path("c.wav"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->dataTruncated);
    EXPECT_EQ(w->dataSize, 6u);
    EXPECT_EQ(ReadWavData(path("c.wav")), QByteArray(6, '\x22'));
}

TEST_F(RiffFileTest, ChunkThatCannotHoldItsHeaderIsNotFound) {
    WriteFile(path("s.wav"), "RIFF" + Le32(100) + "WA");
    RiffFile f;
    ASSERT_EQ(f.open(path("s.wav"), OpenMode::Read), Status::Ok);
    ChunkInfo riffCk;
    riffCk.fccType = MakeFourCC("WAVE");
    EXPECT_EQ(f.descend(riffCk, nullptr, FindRiff), Status::ChunkNotFound);
    EXPECT_FALSE(ReadWav(path("s.wav")));
    EXPECT_FALSE(ReadWav(path("missing.wav")));
}

TEST_F(RiffFileTest, ChunkPastFourGigabytesIsRefusedOnAscend) {
    RiffFile f;
    ASSERT_EQ(f.open(path("big.wav"), OpenMode::Create), Status::Ok);
    ChunkInfo data;
    data.ckid = MakeFourCC("data");
    ASSERT_EQ(f.createChunk(data, CreateChunk), Status::Ok);
    // Only the position moves; nothing is written, so no disk space is used.
    ASSERT_GE(f.seek(data.dwDataOffset + std::int64_t(UINT32_MAX) + 1, Origin::Set), 0);
    EXPECT_EQ(f.ascend(data), Status::TooLarge);
    EXPECT_EQ(f.lastStatus(), Status::TooLarge);
}

TEST_F(RiffFileTest, CreateNewNeverReplacesAFile) {
    WriteFile(path("kept.wav"), "keep me");
    RiffFile f;
    EXPECT_EQ(f.open(path("kept.wav"), OpenMode::CreateNew), Status::CannotOpen);
    EXPECT_EQ(FileBytes(path("kept.wav")), "keep me");
    EXPECT_EQ(f.open(path("new.wav"), OpenMode::CreateNew), Status::Ok);
}

TEST_F(RiffFileTest, CallsOnAClosedFileFail) {
    RiffFile f;
    ChunkInfo ck;
    EXPECT_EQ(f.createChunk(ck, CreateChunk), Status::NotOpen);
    EXPECT_EQ(f.write("x", 1), -1);
    EXPECT_EQ(f.seek(0, Origin::Set), -1);
    EXPECT_EQ(f.open(dir.filePath(QStringLiteral("no/such/dir/x.wav")), OpenMode::Create),
              Status::CannotOpen);
}
