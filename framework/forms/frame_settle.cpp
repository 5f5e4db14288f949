#include "framework/forms/frame_settle.h"

#include "framework/forms/window_frame.h"

#include <QEvent>
#include <QTimer>

#include <utility>

namespace fw::forms {

FrameSettle::FrameSettle(QWidget *window) : QObject(window), window_(window) {
    window->installEventFilter(this);
}

void FrameSettle::start(std::function<void()> look) {
    look_ = std::move(look);
    active_ = true;
    moved_ = false;
    look_();
    step(++round_, 0, 0);
}

bool FrameSettle::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::Move) moved_ = true;
    return false;
}

void FrameSettle::step(int round, int ticks, int stillTicks) {
    constexpr int kTickMs = 100;
    constexpr int kStillTicks = 25; // 2.5 s framed and unmoved
    constexpr int kMostTicks = 300; // 30 s
    QTimer::singleShot(kTickMs, this, [this, round, ticks, stillTicks] {
        if (round != round_) return;
        look_();
        const bool framed = FrameMargins(window_) != QMargins();
        const int still = !framed ? stillTicks : std::exchange(moved_, false) ? 0 : stillTicks + 1;
        if (!window_->isVisible() || still >= kStillTicks || ticks + 1 >= kMostTicks) {
            active_ = false;
            return;
        }
        step(round, ticks + 1, still);
    });
}

} // namespace fw::forms
