// Capture from a private pulseaudio's output monitor while a player plays a tone into it: the
// stream hands on whole frames as they come, in real time (nothing lost or twice), the tone
// itself, and says so at once when the server goes away.
#include "platform/audio/pulse_backend.h"
#include "tests/support/private_pulse_server.h"
#include "tests/support/tone_wav.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

using namespace audio;

namespace {
constexpr std::uint32_t kRate = 44100;
} // namespace

TEST(ServerCapture, WholeFramesComeInRealTimeWithTheToneAndALostServerIsSaidAtOnce) {
    testsupport::PrivatePulseServer server;
    if (!server.Start()) GTEST_SKIP() << "no private sound server: " << server.Error().toStdString();
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testwav::ToneWav(20, {}, 16000));
    file.close();
    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("--device=testsink"), wav});
    ASSERT_TRUE(player.waitForStarted(5000));

    auto source = MakeServerSource(QStringLiteral("testsink.monitor"));
    QString error;
    ASSERT_TRUE(source->open(kRate, &error)) << error.toStdString();
    const int period = source->periodFrames();
    ASSERT_EQ(period, int(kRate / WakesPerSecond));

    using Clock = std::chrono::steady_clock;
    std::vector<std::int16_t> frames(std::size_t(period) * 2);
    std::int64_t total = 0;
    int peak = 0;
    double longestWait = 0;
    // The first reads may bring what the server held when the stream opened.
    for (int i = 0; i < 3; ++i) ASSERT_GE(source->read(frames.data(), period, &error), 0);
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(4)) {
        const Clock::time_point before = Clock::now();
        const int n = source->read(frames.data(), period, &error);
        longestWait = std::max(longestWait, std::chrono::duration<double>(Clock::now() - before).count());
        ASSERT_GE(n, 0) << error.toStdString();
        ASSERT_LE(n, period);
        total += n;
        for (int k = 0; k < n * 2; ++k) peak = std::max(peak, std::abs(int(frames[std::size_t(k)])));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Nothing twice; what a busy server hands on late is all there, a little behind.
    EXPECT_LE(double(total) / kRate, seconds + 0.45) << total << " frames in " << seconds << " s";
    EXPECT_GE(double(total) / kRate, seconds - 1.0) << total << " frames in " << seconds << " s";
    // A read never keeps the capture thread from seeing that it is to stop.
    EXPECT_LT(longestWait, 1.5);
    EXPECT_NEAR(peak, 16000, 300);

    server.Stop();
    const Clock::time_point stopped = Clock::now();
    int n = 0;
    while ((n = source->read(frames.data(), period, &error)) >= 0 &&
           Clock::now() - stopped < std::chrono::seconds(3)) {
    }
    EXPECT_EQ(n, -1);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - stopped).count(), 1.5);
    EXPECT_TRUE(error.startsWith(QStringLiteral("testsink.monitor: "))) << error.toStdString();
    source->close();
    player.kill();
    player.waitForFinished(3000);
}
