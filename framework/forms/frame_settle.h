#pragma once
// A window manager frames a window a moment after it is shown (on a busy machine seconds
// later) and may place it again after that. A settle calls its look every 100 ms until the
// window's frame has been known, with no move of the window since, for 2.5 s; 30 s at most
// without a window manager that frames it; never once the window is hidden or a newer
// settle of it has begun.
#include <QObject>
#include <QWidget>
#include <functional>

namespace fw::forms {

class FrameSettle : public QObject {
public:
    explicit FrameSettle(QWidget *window);
    // Looks now and then every tick; a settle still running ends.
    void start(std::function<void()> look);
    bool active() const { return active_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int round, int ticks, int stillTicks);

    QWidget *window_;
    std::function<void()> look_;
    int round_ = 0;
    bool active_ = false;
    bool moved_ = false;
};

} // namespace fw::forms
