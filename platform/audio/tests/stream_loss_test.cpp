// Sound lost before it reached the reader, against the clock: a device on time (its fragments
// arriving a little early or late), one that was only late, audio still on its way after the
// reader was held up, and real losses, which are found once, with their length.
#include "platform/audio/stream_loss.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr std::int64_t kLossRate = 44100;

struct Arrival {
    std::int64_t ms;      // when
    std::int64_t frames;  // what arrived
    bool caughtUp = true; // the reader then had all the device had sent
};

struct LossCase {
    const char *name;
    std::vector<Arrival> arrivals;
    std::int64_t lostMs; // what should be found in all
};

// A device sending 200 ms fragments from start to end (ms), jitter ms either way.
std::vector<Arrival> Steady(std::int64_t start, std::int64_t end, std::int64_t jitter = 0) {
    std::vector<Arrival> a;
    int k = 0;
    for (std::int64_t t = start; t < end; t += 200, ++k)
        a.push_back({t + (k % 2 ? jitter : -jitter), kLossRate / 5});
    return a;
}

std::vector<Arrival> Join(std::vector<std::vector<Arrival>> parts) {
    std::vector<Arrival> all;
    for (auto &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The reader held up from 10 s to 40 s; the device kept the last keptMs of it, sent at once
// on resume in pieces, a millisecond apart (the reader finding none for a moment now and
// then while they are on their way).
std::vector<Arrival> HeldUp(std::int64_t keptMs) {
    std::vector<Arrival> drain;
    for (std::int64_t k = 0; k * 200 < keptMs; ++k) drain.push_back({40000 + k, kLossRate / 5, k % 10 == 9});
    return Join({Steady(0, 10000), drain, Steady(40200, 50000)});
}

class StreamLossCases : public ::testing::TestWithParam<LossCase> {};

TEST_P(StreamLossCases, FindsWhatWasLostOnceAndWithItsLength) {
    audio::StreamLoss loss;
    loss.reset(kLossRate);
    std::int64_t found = 0;
    int times = 0;
    for (const Arrival &a : GetParam().arrivals) {
        loss.received(a.frames, a.ms);
        if (!a.caughtUp) continue;
        const std::int64_t lost = loss.caughtUp(a.ms + 5);
        if (lost > 0) ++times;
        found += lost;
    }
    EXPECT_NEAR(double(found) * 1000 / kLossRate, double(GetParam().lostMs), 250);
    EXPECT_EQ(times, GetParam().lostMs > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamLossCases,
    ::testing::Values(LossCase{"OnTime", Steady(0, 60000), 0},
                      LossCase{"OnTimeWithJitter", Steady(0, 60000, 150), 0},
                      // Three seconds late, then all of it at once: nothing lost.
                      LossCase{"LateThenCaughtUp",
                               Join({Steady(0, 10000),
                                     [] {
                                         std::vector<Arrival> a;
                                         for (int k = 0; k < 15; ++k)
                                             a.push_back({13000 + k, kLossRate / 5, k == 14});
                                         return a;
                                     }(),
                                     Steady(13200, 30000)}),
                               0},
                      LossCase{"HeldUpLongerThanTheDeviceKeeps", HeldUp(24000), 6000},
                      LossCase{"HeldUpWithinWhatTheDeviceKeeps", HeldUp(30000), 0},
                      // Two seconds never sent at 20 s.
                      LossCase{"GapInTheStream", Join({Steady(0, 20000), Steady(22000, 40000)}), 2000}),
    [](const auto &i) { return std::string(i.param.name); });

} // namespace
