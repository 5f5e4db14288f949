#include "platform/riff/tests/audio_probe.h"
#include "platform/riff/tests/riff_bytes.h"
#include "platform/riff/wav_repair.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace riff;
using testprobe::Le16;
using testprobe::Le32;

namespace {

QByteArray Header(std::uint32_t riffSize, std::uint32_t dataSize) {
    return "RIFF" + Le32(riffSize) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(2) + Le32(44100) + Le32(176400) +
           Le16(4) + Le16(16) + "data" + Le32(dataSize);
}

// Frames of a tone, never a printable chunk header.
QByteArray Audio(int frames) {
    QByteArray a;
    for (int i = 0; i < frames; ++i) a += Le16(std::uint16_t(1000 + i % 50)) + Le16(std::uint16_t(-1000));
    return a;
}

QByteArray Bytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class WavRepair : public ::testing::Test {
protected:
    QString write(const QByteArray &bytes) {
        const QString path = dir.filePath(QStringLiteral("w%1.wav").arg(++n));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    int n = 0;
};

} // namespace

// Files a killed writer leaves, and the sizes they get: the audio runs to the end of the file.
TEST_F(WavRepair, UnfinishedFilesGetTheAudioTheyHold) {
    const QByteArray audio = Audio(22050); // 0.5 s
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"created, never updated", Header(4, 0) + audio},
        {"header written for no audio, never updated", Header(36, 0) + audio},
        {"still open, data size a second behind", Header(kOpenRiffSize, 8820) + audio},
        {"still open, data size up to date", Header(kOpenRiffSize, std::uint32_t(audio.size())) + audio},
        {"claims 4 GiB", Header(0xFFFFFFF0u, 0xFFFFFFF0u) + audio},
        {"a torn last frame", Header(4, 0) + audio + "\x01\x02"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(c.bytes);
        WavSizes s;
        EXPECT_EQ(RepairWavSizes(path, &s), RepairResult::Repaired);
        const QByteArray got = Bytes(path);
        EXPECT_EQ(got.left(44).toHex(),
                  Header(std::uint32_t(36 + audio.size()), std::uint32_t(audio.size())).toHex());
        EXPECT_EQ(got.mid(44, audio.size()), audio) << "the audio itself is not touched";
        EXPECT_EQ(RepairWavSizes(path), RepairResult::Agrees) << "a second repair finds nothing to do";
        const auto probe = testprobe::Ffprobe(path);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->samples, 22050);
    }
}

// Closed files keep their sizes: tags after the audio, or stale bytes after the RIFF chunk
// that a trimmed pause left (readers go by the chunk sizes).
TEST_F(WavRepair, FinishedFilesAreLeftAlone) {
    const QByteArray audio = Audio(2205);
    const QByteArray tags = "LIST" + Le32(12) + "INFOINAM" + Le32(0) + "";
    const QByteArray stale = Audio(4410);
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"exact", Header(std::uint32_t(36 + audio.size()), std::uint32_t(audio.size())) + audio},
        {"with tags",
         Header(std::uint32_t(36 + audio.size() + tags.size()), std::uint32_t(audio.size())) + audio + tags},
        {"stale bytes",
         Header(std::uint32_t(36 + audio.size()), std::uint32_t(audio.size())) + audio + stale},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(c.bytes);
        EXPECT_EQ(RepairWavSizes(path), RepairResult::Agrees);
        EXPECT_EQ(Bytes(path), c.bytes);
    }
    EXPECT_EQ(RepairWavSizes(write("RIFF" + Le32(4) + "AVI ")), RepairResult::NotWav);
    EXPECT_EQ(RepairWavSizes(write("not a wav")), RepairResult::NotWav);
}
