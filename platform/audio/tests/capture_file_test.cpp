#include "platform/audio/capture_devices.h"
#include "platform/audio/file_source.h"
#include "platform/audio/wav_source_file.h"
#include "wav_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace audio;
using namespace audio_test;

namespace {

struct EnvGuard {
    explicit EnvGuard(const QString &value) { qputenv(CaptureFileVariable, value.toUtf8()); }
    ~EnvGuard() { qunsetenv(CaptureFileVariable); }
};

std::vector<std::int16_t> readAll(FileSource &src, int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    QString error;
    EXPECT_EQ(src.read(out.data(), frames, &error), frames);
    return out;
}

} // namespace

TEST(CaptureFile, StereoSixteenBitPlaysAsIsThenSilence) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(WriteWav(path, 1, 2, 44100, 16, Frames16({{1, -1}, {-32768, 32767}, {300, 400}})));
    FileSource src(path, Pacing::Immediate);
    QString error;
    ASSERT_TRUE(src.open(44100, &error)) << error.toStdString();
    EXPECT_EQ(readAll(src, 5), (std::vector<std::int16_t>{1, -1, -32768, 32767, 300, 400, 0, 0, 0, 0}));
    EXPECT_EQ(readAll(src, 2), (std::vector<std::int16_t>(4, 0)));
}

TEST(CaptureFile, MonoAndEightBitAreConverted) {
    QTemporaryDir dir;
    const QString mono = dir.filePath(QStringLiteral("mono.wav"));
    ASSERT_TRUE(WriteWav(mono, 1, 1, 48000, 16, le16(1000) + le16(static_cast<std::uint16_t>(-5))));
    const QString eight = dir.filePath(QStringLiteral("eight.wav"));
    ASSERT_TRUE(WriteWav(eight, 1, 2, 44100, 8, QByteArray("\x80\xff\x00\x81", 4)));

    WavFileFormat f;
    QString error, note;
    ASSERT_TRUE(ReadWavFileFormat(mono, &f, &error, &note));
    EXPECT_TRUE(note.contains(QStringLiteral("mono")));
    FileSource m(mono, Pacing::Immediate);
    ASSERT_TRUE(m.open(48000, &error));
    EXPECT_EQ(readAll(m, 2), (std::vector<std::int16_t>{1000, 1000, -5, -5}));

    ASSERT_TRUE(ReadWavFileFormat(eight, &f, &error, &note));
    EXPECT_TRUE(note.contains(QStringLiteral("8-bit")));
    FileSource e(eight, Pacing::Immediate);
    ASSERT_TRUE(e.open(44100, &error));
    EXPECT_EQ(readAll(e, 2), (std::vector<std::int16_t>{0, 127 * 256, -128 * 256, 256}));
}

TEST(CaptureFile, RefusesTheOtherRate) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(WriteWav(path, 1, 2, 44100, 16, Frames16({{1, 1}})));
    FileSource src(path, Pacing::Immediate);
    QString error;
    EXPECT_FALSE(src.open(48000, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("44100"))) << error.toStdString();
}

struct BadFileCase {
    const char *name;
    std::uint16_t tag, channels, bits;
    const char *message;
};

class CaptureFileRejected : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(CaptureFileRejected, IsNotListedAndSaysWhy) {
    const BadFileCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.wav"));
    if (c.tag != 0) {
        ASSERT_TRUE(WriteWav(path, c.tag, c.channels, 44100, c.bits, QByteArray(64, '\0')));
    }
    EnvGuard env(path);
    QList<DeviceNote> notes;
    const QList<DeviceInfo> devices = SystemDevices().List(&notes);
    for (const DeviceInfo &d : devices) EXPECT_NE(d.kind, DeviceKind::File);
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_TRUE(notes.first().error);
    EXPECT_TRUE(notes.first().text.contains(QLatin1String(c.message))) << notes.first().text.toStdString();
    EXPECT_EQ(devices.last().kind, DeviceKind::Demo);
}

INSTANTIATE_TEST_SUITE_P(BadFiles, CaptureFileRejected,
                         ::testing::Values(BadFileCase{"Missing", 0, 0, 0, "not found"},
                                           BadFileCase{"Float", 3, 2, 32, "not PCM"},
                                           BadFileCase{"SixChannels", 1, 6, 16, "6 channels"},
                                           BadFileCase{"TwentyFourBit", 1, 2, 24, "24-bit"}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(CaptureDevices, FileFirstDemoLastNothingElseWithoutSoundHardware) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song.wav"));
    ASSERT_TRUE(WriteWav(path, 1, 2, 48000, 16, Frames16({{1, 1}})));
    EnvGuard env(path);
    QList<DeviceNote> notes;
    const QList<DeviceInfo> devices = SystemDevices().List(&notes);
    ASSERT_GE(devices.size(), 2);
    EXPECT_EQ(devices.first().kind, DeviceKind::File);
    EXPECT_EQ(devices.first().szPname, QStringLiteral("WAV file song.wav"));
    EXPECT_EQ(devices.first().dwFormats, WAVE_FORMAT_48S16);
    EXPECT_EQ(devices.last().szPname, DemoDeviceName());
    EXPECT_EQ(devices.last().dwFormats, WAVE_FORMAT_4S16 | WAVE_FORMAT_48S16);
    // Sound-server sources, when a server runs, come with the monitors first.
    bool seenInput = false;
    for (const DeviceInfo &d : devices) {
        if (d.kind != DeviceKind::Server) continue;
        if (!d.monitor) seenInput = true;
        EXPECT_FALSE(d.monitor && seenInput) << d.szPname.toStdString();
    }
}

TEST(CaptureFile, ExtensibleFormatWithPcmSubFormatPlays) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ext.wav"));
    // A 40-byte format chunk of tag 0xFFFE whose sub-format begins with 1 (PCM).
    QByteArray fmt;
    auto le16 = [&](QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray &b, quint32 v) { le16(b, quint16(v & 0xFFFF)), le16(b, quint16(v >> 16)); };
    le16(fmt, 0xFFFE), le16(fmt, 2), le32(fmt, 44100), le32(fmt, 44100 * 4), le16(fmt, 4), le16(fmt, 16);
    le16(fmt, 22), le16(fmt, 16), le32(fmt, 3), le16(fmt, 1);
    fmt.append(QByteArray(14, '\x01'));
    QByteArray data;
    le16(data, 7), le16(data, quint16(-7));
    QByteArray file = "WAVE";
    file += "fmt ";
    le32(file, quint32(fmt.size()));
    file += fmt + "data";
    le32(file, quint32(data.size()));
    file += data;
    QByteArray riffHead = "RIFF";
    le32(riffHead, quint32(file.size()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(riffHead + file);
    f.close();

    FileSource src(path, Pacing::Immediate);
    QString error;
    ASSERT_TRUE(src.open(44100, &error)) << error.toStdString();
    EXPECT_EQ(readAll(src, 2), (std::vector<std::int16_t>{7, -7, 0, 0}));
}

TEST(CaptureFile, TextFileIsNotAWav) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.wav"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("these are not samples\n");
    f.close();
    WavFileFormat format;
    QString error;
    EXPECT_FALSE(ReadWavFileFormat(path, &format, &error, nullptr));
    EXPECT_TRUE(error.contains(QLatin1String("not a WAV"))) << error.toStdString();
}
