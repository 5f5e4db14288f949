#include "platform/audio/backlog.h"

#include <gtest/gtest.h>
#include <vector>

using audio::Backlog;

namespace {

std::vector<std::int16_t> Frames(std::int64_t first, std::int64_t count) {
    std::vector<std::int16_t> v(static_cast<std::size_t>(count) * 2);
    for (std::int64_t i = 0; i < count; ++i) {
        v[2 * i] = static_cast<std::int16_t>(first + i);
        v[2 * i + 1] = static_cast<std::int16_t>(-(first + i));
    }
    return v;
}

} // namespace

// Frames come out in the order they went in, across chunk borders, whatever the sizes of the
// pushes and pops; memory is taken as audio waits and given back as it leaves.
TEST(Backlog, KeepsOrderAcrossChunksAndTakesMemoryOnlyWhileAudioWaits) {
    const std::int64_t chunk = Backlog::ChunkFrames;
    struct Case {
        std::int64_t push, pop;
    };
    for (const Case c : {Case{1, 7}, Case{2205, 2205}, Case{chunk, 1000}, Case{chunk + 3, chunk * 2}}) {
        Backlog b;
        b.reset(chunk * 4);
        EXPECT_EQ(b.chunks(), 0u);
        std::int64_t in = 0, out = 0;
        while (in < chunk * 3) {
            const auto f = Frames(in, c.push);
            in += b.push(f.data(), c.push);
        }
        EXPECT_GE(b.chunks(), 3u);
        EXPECT_LE(b.chunks(), 5u);
        std::vector<std::int16_t> got(static_cast<std::size_t>(c.pop) * 2);
        while (!b.empty()) {
            const std::int64_t n = b.pop(got.data(), c.pop);
            for (std::int64_t i = 0; i < n; ++i, ++out) {
                ASSERT_EQ(got[2 * i], static_cast<std::int16_t>(out)) << c.push << "/" << c.pop;
                ASSERT_EQ(got[2 * i + 1], static_cast<std::int16_t>(-out));
            }
        }
        EXPECT_EQ(out, in);
        EXPECT_LE(b.chunks(), 1u) << "one spare chunk at most stays";
    }
}

TEST(Backlog, TakesNoMoreThanItsCapacity) {
    Backlog b;
    b.reset(10);
    const auto f = Frames(0, 8);
    EXPECT_EQ(b.push(f.data(), 8), 8);
    EXPECT_EQ(b.push(f.data(), 8), 2);
    EXPECT_EQ(b.push(f.data(), 8), 0);
    EXPECT_EQ(b.frames(), 10);
    std::vector<std::int16_t> got(6);
    EXPECT_EQ(b.pop(got.data(), 3), 3);
    EXPECT_EQ(b.push(f.data(), 8), 3);
    b.reset(10);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.chunks(), 0u);
}
