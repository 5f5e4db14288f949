#pragma once
// A top-level window's frame as the window manager has it now. A widget's own frame
// geometry is refreshed only when the window moves or is resized, so a frame the window
// manager adds after the last move (on a busy machine it often does) would stay unknown:
// these ask the window's native handle, which follows the manager's frame extents.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace fw::forms {

// The frame's widths around the client area; none while the window is not framed.
QMargins FrameMargins(const QWidget *window);
// The frame's rectangle on the screen (the client area while the window is not framed).
QRect FrameGeometry(const QWidget *window);
// Places the window so that its frame's top left is at topLeft, its size kept.
void MoveFrameTo(QWidget *window, QPoint topLeft);

} // namespace fw::forms
