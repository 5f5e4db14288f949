#include "base/clock.h"

#include <QElapsedTimer>

namespace base {
namespace {

class SystemClock : public Clock {
public:
    SystemClock() { timer_.start(); }
    std::int64_t monotonicMs() const override { return timer_.elapsed(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }

private:
    QElapsedTimer timer_;
};

SystemClock &systemClock() {
    static SystemClock c;
    return c;
}

Clock *g_clock = nullptr;

} // namespace

Clock &clock() {
    return g_clock ? *g_clock : systemClock();
}
void setClock(Clock *c) {
    g_clock = c;
}

} // namespace base
