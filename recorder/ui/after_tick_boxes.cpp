#include "recorder/ui/after_tick_boxes.h"

#include "framework/forms/user_interaction.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace rec {

AfterTickBoxes::AfterTickBoxes(QWidget &owner) : QObject(&owner), owner_(owner) {}

void AfterTickBoxes::Show(const QString &text, int style, bool always, std::function<void()> then) {
    queue_.push_back({text, style, true, always, std::move(then)});
    schedule();
}

void AfterTickBoxes::After(std::function<void()> step) {
    queue_.push_back({{}, 0, false, false, std::move(step)});
    schedule();
}

void AfterTickBoxes::schedule() {
    // A box open now takes the next entries in turn when it closes.
    if (scheduled_ || draining_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] { drain(); });
}

void AfterTickBoxes::drain() {
    scheduled_ = false;
    draining_ = true;
    const QPointer<AfterTickBoxes> self(this);
    try {
        while (!queue_.empty()) {
            Entry e = std::move(queue_.front());
            queue_.pop_front();
            if (e.box) {
                if (e.always)
                    fw::forms::MsgBoxAlways(e.text, e.style, {}, &owner_);
                else
                    fw::forms::MsgBox(e.text, e.style, {}, &owner_);
            }
            if (!self) return;
            if (e.then) e.then();
            if (!self) return;
        }
    } catch (...) {
        // A step that failed must not keep every later box from opening.
        if (self) {
            draining_ = false;
            if (!queue_.empty()) schedule();
        }
        throw;
    }
    draining_ = false;
}

} // namespace rec
