#pragma once
// The clocks every timed rule reads: a monotonic millisecond count and the local wall
// clock. Tests install a FakeClock; production code reads base::clock().
#include <QDateTime>
#include <cstdint>

namespace base {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds from an arbitrary start; never goes backwards, 64-bit so it never wraps.
    virtual std::int64_t monotonicMs() const = 0;
    // The local date and time.
    virtual QDateTime now() const = 0;
};

// The clock in force (the system clock unless a test installed another).
Clock &clock();
// Installs a clock (nullptr restores the system clock). Not owned.
void setClock(Clock *c);

// A clock that moves only when told to.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 1, 31), QTime(12, 0, 0))) : wall_(start) {}
    std::int64_t monotonicMs() const override { return mono_; }
    QDateTime now() const override { return wall_; }
    void advanceMs(std::int64_t ms) {
        mono_ += ms;
        wall_ = wall_.addMSecs(ms);
    }
    void setNow(const QDateTime &t) { wall_ = t; }

private:
    std::int64_t mono_ = 0;
    QDateTime wall_;
};

// Installs a clock for a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock &c) { setClock(&c); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;
};

} // namespace base
