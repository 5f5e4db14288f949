#include "framework/forms/window_frame.h"

#include <QWindow>

namespace fw::forms {

QMargins FrameMargins(const QWidget *window) {
    const QWindow *handle = window->windowHandle();
    return handle && window->isWindow() ? handle->frameMargins() : QMargins();
}

QRect FrameGeometry(const QWidget *window) {
    return window->geometry().marginsAdded(FrameMargins(window));
}

void MoveFrameTo(QWidget *window, QPoint topLeft) {
    const QMargins m = FrameMargins(window);
    window->setGeometry(QRect(topLeft + QPoint(m.left(), m.top()), window->size()));
}

} // namespace fw::forms
