#pragma once
// Keeps a window's layout whole at every resolution and font size. The windows were drawn
// at 12 twips per pixel; Qt already keeps device-independent pixels and lets fonts follow
// the screen, so what is left is to make room where a text grew: layouts are asked for their
// size hints, and controls placed at fixed positions grow to their own size hint, their
// containers (and with resizeForm the window) with them.
#include "framework/forms/twips.h"

class QWidget;

namespace fw::forms {

struct ScaleFactors {
    double x = 1.25;
    double y = 1.25;
};

// The screen's twips per pixel / 12, as the window's scaling uses them (1.25 at 96 dpi).
ScaleFactors ScaleFactorsOf(TwipsPerPixel t);

// Fits form's controls to their texts; with resizeForm the window grows to its size hint
// too (never beyond the available screen). Returns the scale factors of form's screen.
ScaleFactors ScaleForm(QWidget *form, bool resizeForm);

} // namespace fw::forms
