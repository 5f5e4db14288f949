#pragma once
// A window the user cannot close through the window manager: no close box, and its close
// action (Alt+F4, the window menu) is not offered. Only on X11 (the xcb platform); elsewhere,
// and where the window manager ignores the hints, the window's own close handling refuses.
class QWidget;

namespace fw::forms {

// Call from the window's showEvent: its native window exists then and is not mapped yet.
void OfferNoWindowClose(QWidget *window);

} // namespace fw::forms
