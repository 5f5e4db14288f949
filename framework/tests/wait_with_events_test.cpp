#include "framework/hardcore_tools.h"

#include "base/clock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimer>

namespace {

// A clock whose monotonic count moves on by a fixed step at every reading, so a wait ends
// after a known number of passes whatever the machine's speed.
class SteppingClock : public base::Clock {
public:
    SteppingClock(std::int64_t stepMs, QDateTime wall) : step_(stepMs), wall_(wall) {}
    std::int64_t monotonicMs() const override {
        ++readings;
        return mono_ += step_;
    }
    QDateTime now() const override { return wall_; }
    mutable int readings = 0;

private:
    std::int64_t step_;
    mutable std::int64_t mono_ = 0;
    QDateTime wall_;
};

TEST(WaitWithEvents, ZeroRunsPendingEventsOnce) {
    base::FakeClock still;
    base::ScopedClock scoped(still);
    int ran = 0;
    QTimer::singleShot(0, [&] { ++ran; });
    fw::WaitWithEvents(0);
    EXPECT_EQ(ran, 1);
}

TEST(WaitWithEvents, NegativeTimeBehavesLikeZero) {
    base::FakeClock still;
    base::ScopedClock scoped(still);
    int ran = 0;
    QTimer::singleShot(0, [&] { ++ran; });
    fw::WaitWithEvents(-500);
    EXPECT_EQ(ran, 1);
}

TEST(WaitWithEvents, EndsByTheMonotonicClockAcrossMidnight) {
    // The wall clock stands just before midnight and never moves; only the monotonic count
    // decides, 500 ms per reading: the start reading and four passes make 2000 ms.
    SteppingClock c(500, QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)));
    base::ScopedClock scoped(c);
    fw::WaitWithEvents(2000);
    EXPECT_EQ(c.readings, 5);
}

TEST(WaitWithEvents, EventsRunInsideTheWait) {
    base::FakeClock fake;
    base::ScopedClock scoped(fake);
    int ran = 0;
    // The event handler moves the clock on, as time passing during the wait would.
    QTimer::singleShot(0, [&] {
        ++ran;
        fake.advanceMs(1000);
    });
    fw::WaitWithEvents(1000);
    EXPECT_EQ(ran, 1);
}

} // namespace
