#include "platform/audio/demo_programme.h"
#include "platform/audio/demo_source.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using audio::DemoProgramme;

namespace {

std::vector<std::int16_t> render(DemoProgramme &p, std::int64_t frames, int chunk) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    for (std::int64_t done = 0; done < frames; done += chunk) {
        const int n = static_cast<int>(std::min<std::int64_t>(chunk, frames - done));
        p.render(out.data() + done * 2, n);
    }
    return out;
}

int peak(const std::vector<std::int16_t> &s, std::int64_t firstFrame, std::int64_t frames) {
    int m = 0;
    for (std::int64_t i = firstFrame * 2; i < (firstFrame + frames) * 2; ++i)
        m = std::max(m, std::abs(int(s[i])));
    return m;
}

} // namespace

TEST(DemoProgramme, SongsAndPausesStayWithinTheirLengths) {
    for (std::uint32_t rate : {44100u, 48000u}) {
        DemoProgramme p(7, rate);
        for (int k = 0; k < 50; ++k) {
            const auto s = p.song(k);
            EXPECT_GE(s.frames, 38LL * rate);
            EXPECT_LE(s.frames, 46LL * rate);
            EXPECT_GE(s.pauseFrames, 3LL * rate / 2);
            EXPECT_LE(s.pauseFrames, 4LL * rate);
            if (k > 0) {
                EXPECT_EQ(s.start, p.song(k - 1).nextStart());
            }
        }
        EXPECT_EQ(p.song(0).start, 0);
    }
}

TEST(DemoProgramme, SameSeedSameAudioWhateverTheChunkSize) {
    DemoProgramme a(3), b(3), c(4);
    const std::int64_t frames = a.song(0).nextStart() + 44100;
    const auto x = render(a, frames, 1024);
    EXPECT_EQ(x, render(b, frames, 2205));
    EXPECT_NE(x, render(c, frames, 1024));
    EXPECT_NE(DemoProgramme(3).song(0).frames, DemoProgramme(4).song(0).frames);
}

TEST(DemoProgramme, SongsNeverFallSilentAndPausesStayBelowTheSilenceLevel) {
    DemoProgramme p(1);
    const auto s0 = p.song(0), s1 = p.song(1);
    const auto audio = render(p, s1.end(), 4096);
    const int slot = 2205;
    for (std::int64_t f = 0; f + slot <= s0.end(); f += slot) ASSERT_GT(peak(audio, f, slot), 600) << f;
    EXPECT_LE(peak(audio, s0.end(), s0.pauseFrames), DemoProgramme::PauseAmplitude);
    for (std::int64_t f = s1.start; f + slot <= s1.end(); f += slot)
        ASSERT_GT(peak(audio, f, slot), 600) << f;
    EXPECT_LT(peak(audio, 0, s0.end()), 32767);
}

TEST(DemoSource, RefusesRatesItDoesNotPlay) {
    audio::DemoSource src(audio::Pacing::Immediate);
    QString error;
    EXPECT_FALSE(src.open(22050, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(src.open(48000, &error));
}
