#pragma once
// A window the user cannot close through the window manager: no close box, and its close
// action (Alt+F4, the window menu) is not offered. Only on X11 (the xcb platform); elsewhere,
// and where the window manager ignores the hints, the window's own close handling refuses.
// Likewise a window that cannot be minimized.
class QWidget;

namespace fw::forms {

// Call from the window's showEvent: its native window exists then and is not mapped yet.
void OfferNoWindowClose(QWidget *window);

// No minimize button or menu entry: window managers that keep those whatever the Motif hints
// say (openbox) offer none for a window of the toolbar type, which they still give a title
// bar; the dialog type stands after it. Call from showEvent as above.
void OfferNoMinimize(QWidget *window);

} // namespace fw::forms
