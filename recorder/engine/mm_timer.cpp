#include "recorder/engine/mm_timer.h"

namespace engine {

mmTimer::mmTimer(QObject *parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &mmTimer::tick);
}

void mmTimer::setInterval(int ms) {
    interval_ = qMax(1, ms);
    if (timer_.isActive() && !first_) timer_.setInterval(interval_);
}

void mmTimer::setResolution(int ms) {
    resolution_ = qMax(0, ms);
    timer_.setTimerType(resolution_ <= 1 ? Qt::PreciseTimer : Qt::CoarseTimer);
}

void mmTimer::setEnabled(bool on) {
    if (on == timer_.isActive()) return;
    if (!on) {
        timer_.stop();
        return;
    }
    first_ = true;
    since_.start();
    timer_.start(delay_ > 0 ? delay_ : interval_);
}

void mmTimer::tick() {
    if (first_) {
        first_ = false;
        timer_.setInterval(interval_);
    }
    Q_EMIT Timer(static_cast<qint32>(since_.elapsed()));
}

} // namespace engine
