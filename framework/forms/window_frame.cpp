#include "framework/forms/window_frame.h"

#include <QWindow>

namespace fw::forms {

QMargins FrameMargins(const QWidget *window) {
    const QWindow *handle = window->windowHandle();
    if (!handle || !window->isWindow()) return {};
    // While the window manager is still framing the window (slow on a busy machine) the
    // window system can report widths below zero, and keep them: no frame is known then.
    const QMargins m = handle->frameMargins();
    return m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0 ? QMargins() : m;
}

QRect FrameGeometry(const QWidget *window) {
    return window->geometry().marginsAdded(FrameMargins(window));
}

void MoveFrameTo(QWidget *window, QPoint topLeft) {
    const QMargins m = FrameMargins(window);
    window->setGeometry(QRect(topLeft + QPoint(m.left(), m.top()), window->size()));
}

} // namespace fw::forms
