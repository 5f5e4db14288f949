// The temporary WAV while it grows, and what a killed recorder leaves: the header's data size
// follows the audio once a second and its RIFF size says "still open"; the next start repairs
// such files and logs them.
#include "platform/riff/tests/audio_probe.h"
#include "platform/riff/tests/riff_bytes.h"
#include "platform/riff/wav_reader.h"
#include "platform/riff/wav_repair.h"
#include "recorder/engine/leftover_wavs.h"
#include "recorder/engine/tests/wav/wav_fixture.h"

using namespace wavtest;
using testprobe::Le16;
using testprobe::Le32;

namespace {

QByteArray Bytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::uint32_t U32At(const QByteArray &b, int at) {
    return qFromLittleEndian<std::uint32_t>(reinterpret_cast<const uchar *>(b.constData() + at));
}

class WavGrowth : public WavFixture {
protected:
    // What a kill at this moment would leave: the file's bytes as they are now.
    QString killedCopy(const QString &base) {
        const QString copy = file(base);
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(wav.TempWavFile, copy));
        return copy;
    }
};

} // namespace

TEST_F(WavGrowth, DataSizeFollowsEverySecondAndTheRiffSizeSaysOpenUntilTheClose) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        pause.EndOfSongDetection = mode;
        ASSERT_TRUE(wav.OpenWavFile());
        const engine::AudioBuffer b = Buffer(1200, -800);
        for (int i = 0; i < 30; ++i) ASSERT_EQ(wav.WriteAudio(b), engine::WavFile::WriteResult::Written);
        QByteArray now = Bytes(wav.TempWavFile);
        EXPECT_EQ(now.size(), 44 + 30 * 8820);
        EXPECT_EQ(U32At(now, 4), riff::kOpenRiffSize);
        EXPECT_EQ(U32At(now, 40), 20u * 8820) << "a second of audio behind at most";
        // Players read such a file up to the data size.
        const auto probe = testprobe::Ffprobe(wav.TempWavFile);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->samples, 20 * 2205);

        for (int i = 0; i < 10; ++i) ASSERT_EQ(wav.WriteAudio(b), engine::WavFile::WriteResult::Written);
        EXPECT_EQ(U32At(Bytes(wav.TempWavFile), 40), 40u * 8820);
        const QString path = wav.TempWavFile;
        wav.CloseWavFile();
        now = Bytes(path);
        const std::uint32_t kept = (mode == 0 ? 39u : 40u) * 8820; // silence mode trims its pause
        EXPECT_EQ(U32At(now, 4), 36u + kept);
        EXPECT_EQ(U32At(now, 40), kept);
        EXPECT_EQ(riff::CheckWavSizes(path).agrees(), true);
        QFile::remove(path);
    }
}

// At start the recorder repairs what a kill left in its folder and says so, once per file;
// finished recordings and WAVs of another layout stay as they are.
TEST_F(WavGrowth, LeftoversOfAKillAreRepairedAtStartAndLogged) {
    QTemporaryDir logs;
    fw::app().Paths[fw::LogFilePath] = logs.path();
    fw::app().LogToFile = true;

    pause.EndOfSongDetection = 0;
    ASSERT_TRUE(wav.OpenWavFile());
    const engine::AudioBuffer b = Buffer(1500, 1500);
    for (int i = 0; i < 27; ++i) ASSERT_EQ(wav.WriteAudio(b), engine::WavFile::WriteResult::Written);
    const QString killed = killedCopy(QStringLiteral("killed"));
    wav.DiscardWavFile();

    record(5); // a finished song waiting for the offline encoder
    const QString kept = wav.TempWavFile;
    wav.CloseWavFile();
    const QByteArray keptBytes = Bytes(kept);

    const QByteArray mono = "RIFF" + Le32(4) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(1) + Le32(44100) +
                            Le32(88200) + Le16(2) + Le16(16) + "data" + Le32(0) + QByteArray(8820, '\x11');
    {
        QFile f(file(QStringLiteral("other")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mono);
    }

    EXPECT_EQ(engine::RepairLeftoverWavs(folder()), 1);
    const auto w = riff::ReadWav(killed);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->dataSize, 27u * 8820);
    EXPECT_EQ(w->riffSize, 36u + 27 * 8820);
    EXPECT_EQ(Bytes(kept), keptBytes);
    EXPECT_EQ(Bytes(file(QStringLiteral("other"))), mono);

    QString text;
    for (const QString &name : QDir(logs.path()).entryList({QStringLiteral("*.log")})) {
        QFile f(QDir(logs.path()).filePath(name));
        if (f.open(QIODevice::ReadOnly)) text += QString::fromUtf8(f.readAll());
    }
    EXPECT_EQ(text.count(QStringLiteral("\n")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("INFO\t") + killed +
                              QStringLiteral(": left unfinished, sizes repaired (1.4 s of audio)")))
        << text.toStdString();
    EXPECT_EQ(engine::RepairLeftoverWavs(folder()), 0) << "nothing left to repair";
}
