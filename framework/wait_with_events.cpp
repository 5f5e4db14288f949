#include "framework/hardcore_tools.h"

#include "base/clock.h"

#include <QCoreApplication>
#include <QThread>

namespace fw {

void WaitWithEvents(float milliseconds) {
    // The monotonic clock: a wall clock would stall at midnight or when the time is set.
    const std::int64_t start = base::clock().monotonicMs();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(10);
    } while (double(base::clock().monotonicMs() - start) < double(milliseconds));
}

} // namespace fw
