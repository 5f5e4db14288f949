#pragma once
// What a help page reads of and does to a control of a window: its value (check boxes,
// option buttons, sliders and scroll bars), and its own Enabled and Visible flags, which are
// the control's own: a control on a page that is not shown is still visible.
#include <QObject>

namespace fw::help {

// The control's Value: check boxes 0/1/2, option buttons -1 (True) or 0, sliders their value.
// Throws vb::Error (438) for a control without a value.
int ControlValue(const QObject *control);
// Sets the Value (raising the control's handler when it changes). Throws like ControlValue.
void SetControlValue(QObject *control, int value);
bool ControlEnabled(const QObject *control);
bool ControlVisible(const QObject *control);
void FocusControl(QObject *control);

} // namespace fw::help
