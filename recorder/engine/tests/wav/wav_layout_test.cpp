#include "platform/riff/info_tags.h"
#include "platform/riff/tests/audio_probe.h"
#include "platform/riff/tests/riff_bytes.h"
#include "platform/riff/wav_reader.h"
#include "recorder/engine/tests/wav/wav_fixture.h"

using namespace wavtest;
using testprobe::Le16;
using testprobe::Le32;

namespace {

QByteArray FileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class WavLayout : public WavFixture {};

} // namespace

TEST_F(WavLayout, KeptSongHasTheExactHeaderAndPaddedTags) {
    media.RecordedSongData.StationName = QStringLiteral("Radio 1"); // odd: padded
    media.RecordedSongData.Artist = QStringLiteral("Zoë");          // 4 bytes of UTF-8
    media.RecordedSongData.Album.clear();                           // empty: size 0
    media.RecordedSongData.Song = QStringLiteral("Hey");            // odd: padded
    record(2, 0x0102, 0x0304);
    ASSERT_TRUE(wav.CloseWavFile());

    const QByteArray audio = QByteArray::fromHex("02010403").repeated(2 * 2205);
    QByteArray tags = "INFO";
    tags += "IGNR" + Le32(7) + QByteArray("Radio 1\0", 8);
    tags += "IART" + Le32(4) + QByteArray("Zo\xC3\xAB", 4);
    tags += "IALB" + Le32(0);
    tags += "INAM" + Le32(3) + QByteArray("Hey\0", 4);
    QByteArray want = "RIFF" + Le32(std::uint32_t(4 + 24 + 8 + audio.size() + 8 + tags.size())) + "WAVE";
    want += "fmt " + Le32(16) + Le16(1) + Le16(2) + Le32(44100) + Le32(176400) + Le16(4) + Le16(16);
    want += "data" + Le32(std::uint32_t(audio.size())) + audio;
    want += "LIST" + Le32(std::uint32_t(tags.size())) + tags;
    const QByteArray got = FileBytes(file(QStringLiteral("240305070809")));
    EXPECT_EQ(got.left(44).toHex(), want.left(44).toHex());
    EXPECT_EQ(got.mid(44 + audio.size()).toHex(), want.mid(44 + audio.size()).toHex());
    EXPECT_EQ(got, want);

    QStringList values;
    EXPECT_TRUE(
        riff::ReadWavInfoTags(file(QStringLiteral("240305070809")),
                              {QStringLiteral("IGNR"), QStringLiteral("IART"), QStringLiteral("IALB")},
                              values)); // the empty album reads as empty
    EXPECT_EQ(values.at(1), QStringLiteral("Zoë"));
    EXPECT_EQ(values.at(2), QString());
}

TEST_F(WavLayout, FileReadsBackWithItsLengthAndTagsInOtherReaders) {
    capture.CaptureFormat = audio::StereoPcm16(48000);
    capture.BufferLastFrame = 2399;
    media.RecordedSongData.StationName = QStringLiteral("Jazz");
    media.RecordedSongData.Artist = QStringLiteral("Nina S");
    media.RecordedSongData.Album = QStringLiteral("Live");
    media.RecordedSongData.Song = QStringLiteral("Feeling Good");
    ASSERT_TRUE(wav.OpenWavFile());
    const engine::AudioBuffer b = Buffer(500, -500, 2400);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(wav.WriteAudio(b), engine::WavFile::WriteResult::Written);
    wav.CloseWavFile();
    const QString path = file(QStringLiteral("240305070809"));

    const auto w = riff::ReadWav(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->format.nSamplesPerSec, 48000u);
    EXPECT_EQ(w->format.nAvgBytesPerSec, 192000u);
    EXPECT_EQ(w->dataSize, 30u * 9600);
    EXPECT_EQ(media.RecordedSongData.Size, 1); // 1.5 s in whole seconds

    const auto probe = testprobe::Ffprobe(path);
    ASSERT_TRUE(probe) << "ffprobe rejected the file";
    EXPECT_EQ(probe->samples, 30 * 2400);
    EXPECT_EQ(probe->sampleRate, 48000);
    EXPECT_EQ(probe->artist, QStringLiteral("Nina S"));
    EXPECT_EQ(probe->title, QStringLiteral("Feeling Good"));
    EXPECT_EQ(probe->album, QStringLiteral("Live"));
    EXPECT_EQ(probe->genre, QStringLiteral("Jazz"));
    EXPECT_EQ(testprobe::SoxiSamples(path), 30 * 2400);
}

TEST_F(WavLayout, NoTitleOrNoMediaDataMeansNoTagList) {
    media.RecordedSongData.Artist = QStringLiteral("Artist only");
    record(3);
    wav.CloseWavFile();
    const auto untitled = riff::ReadWav(file(QStringLiteral("240305070809")));
    ASSERT_TRUE(untitled);
    EXPECT_FALSE(untitled->tags.has_value());
    EXPECT_EQ(FileBytes(file(QStringLiteral("240305070809"))).size(), 44 + 3 * 8820);

    media.RecordedSongData.Song = QStringLiteral("Title");
    media.ProvidersEnable = false;
    record(3);
    wav.CloseWavFile();
    const auto disabled = riff::ReadWav(file(QStringLiteral("240305070809_2")));
    ASSERT_TRUE(disabled);
    EXPECT_FALSE(disabled->tags.has_value());
}

TEST_F(WavLayout, TrimmedPauseLeavesStaleBytesThatReadersIgnore) {
    pause.EndOfSongDetection = 0;
    pause.LengthOfPause = 3;
    media.RecordedSongData.Song = QStringLiteral("T");
    media.RecordedSongData.Artist = QStringLiteral("A");
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(wav.WriteBufferToWav(Buffer(2000, 2000), false));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(wav.WriteBufferToWav(Buffer(0, 0), i == 2));
    EXPECT_FALSE(wav.IsOpen());

    const QString path = file(QStringLiteral("240305070809"));
    const auto w = riff::ReadWav(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->dataSize, 10u * 8820);
    ASSERT_TRUE(w->tags.has_value());
    EXPECT_EQ(w->tags->size(), 4);
    const engine::AudioBuffer loud = Buffer(2000, 2000);
    EXPECT_EQ(riff::ReadWavData(path), QByteArray(loud.bytes(), 8820).repeated(10));
    EXPECT_EQ(FileBytes(path).size(), 44 + 13 * 8820); // the file is not truncated
    const auto probe = testprobe::Ffprobe(path);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->samples, 10 * 2205);
    EXPECT_EQ(probe->title, QStringLiteral("T"));
    EXPECT_EQ(testprobe::SoxiSamples(path), 10 * 2205);
}
