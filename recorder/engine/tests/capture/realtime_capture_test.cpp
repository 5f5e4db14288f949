// Ten seconds from the file device in real time, through the real capture thread, under each
// notification method: every slot arrives, in order, nothing lost.
#include "capture_harness.h"
#include "platform/audio/tests/wav_fixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace capture_test;

namespace {

constexpr std::int64_t TenSeconds = 441000; // frames, 200 slots

QByteArray countingData(std::int64_t frames) {
    QByteArray d;
    d.reserve(static_cast<int>(frames * 4));
    for (std::int64_t n = 0; n < frames; ++n) {
        std::int16_t l, r;
        CountingFrames(n, l, r);
        d +=
            audio_test::le16(static_cast<std::uint16_t>(l)) + audio_test::le16(static_cast<std::uint16_t>(r));
    }
    return d;
}

struct RealTimeCapture : ::testing::TestWithParam<int> {};

} // namespace

TEST_P(RealTimeCapture, TenSecondsOfTheFileDeviceArriveWholeAndInOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ten.wav"));
    ASSERT_TRUE(audio_test::WriteWav(path, 1, 2, 44100, 16, countingData(TenSeconds)));
    qputenv(audio::CaptureFileVariable, path.toUtf8());
    CaptureHarness h(GetParam(), false, &audio::SystemDevices());
    ASSERT_TRUE(h.open());
    qunsetenv(audio::CaptureFileVariable);
    ASSERT_EQ(h.waveIn->devices().first().kind, audio::DeviceKind::File);
    EXPECT_EQ(h.capture.InputDeviceId, 0);

    QEventLoop loop;
    QTimer check;
    QElapsedTimer since;
    since.start();
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (h.sink.buffers.size() >= 200 || since.elapsed() > 25000) loop.quit();
    });
    check.start(20);
    loop.exec();
    h.waveIn->CloseWaveIn();

    ASSERT_GE(h.sink.buffers.size(), 200u) << "after " << since.elapsed() << " ms";
    EXPECT_GE(since.elapsed(), 9900); // real time: ten seconds of audio take ten seconds
    std::vector<std::int16_t> all = h.received();
    all.resize(static_cast<std::size_t>(TenSeconds) * 2);
    std::vector<std::int16_t> expected(all.size());
    for (std::int64_t n = 0; n < TenSeconds; ++n) CountingFrames(n, expected[2 * n], expected[2 * n + 1]);
    EXPECT_TRUE(all == expected);
    EXPECT_EQ(h.waveIn->overruns(), 0u);
    EXPECT_EQ(h.capture.LostBuffers, 0u);
    EXPECT_LT(h.capture.MaxBuffersInUse, h.settings.RecordingBuffers - 1);
}

std::string methodName(const ::testing::TestParamInfo<int> &p) {
    static const char *const names[] = {"WindowMessage", "SystemTimer", "MultimediaTimer", "DriverCallback"};
    return names[p.param];
}

INSTANTIATE_TEST_SUITE_P(EveryNotification, RealTimeCapture, ::testing::Values(0, 1, 2, 3), methodName);
