#include "base/clock.h"

#include <gtest/gtest.h>

TEST(Clock, FakeClockReplacesTheSystemClockForItsScope) {
    base::FakeClock fake;
    {
        base::ScopedClock scope(fake);
        fake.advanceMs(1500);
        EXPECT_EQ(base::clock().monotonicMs(), 1500);
        EXPECT_EQ(base::clock().now(), QDateTime(QDate(2024, 1, 31), QTime(12, 0, 1, 500)));
    }
    EXPECT_NE(&base::clock(), &fake);
}

TEST(Clock, SystemMonotonicClockNeverGoesBackwards) {
    std::int64_t last = base::clock().monotonicMs();
    for (int i = 0; i < 1000; ++i) {
        std::int64_t t = base::clock().monotonicMs();
        ASSERT_GE(t, last);
        last = t;
    }
}
