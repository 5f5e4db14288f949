#include "framework/forms/window_close.h"

#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fw::forms {

namespace {

#if QT_CONFIG(xcb)
xcb_connection_t *Connection(QWidget *window) {
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window || !window->windowHandle()) return nullptr;
    return x11->connection();
}

xcb_atom_t Atom(xcb_connection_t *c, const char *name) {
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}
#endif

} // namespace

void OfferNoWindowClose(QWidget *window) {
#if QT_CONFIG(xcb)
    xcb_connection_t *c = Connection(window);
    if (!c) return;
    const xcb_atom_t atom = Atom(c, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE) return;
    // Motif hints: functions (move only: no close, resize, minimize or maximize) and
    // decorations (border and title only).
    enum : std::uint32_t {
        kFunctions = 1,
        kDecorations = 2,
        kFuncMove = 4,
        kDecorBorder = 2,
        kDecorTitle = 8
    };
    const std::uint32_t hints[5] = {kFunctions | kDecorations, kFuncMove, kDecorBorder | kDecorTitle, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom, atom, 32, 5, hints);
    xcb_flush(c);
#else
    (void)window;
#endif
}

void OfferNoMinimize(QWidget *window) {
#if QT_CONFIG(xcb)
    xcb_connection_t *c = Connection(window);
    if (!c) return;
    const xcb_atom_t property = Atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t types[2] = {Atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR"), Atom(c, "_NET_WM_WINDOW_TYPE_DIALOG")};
    if (property == XCB_ATOM_NONE || types[0] == XCB_ATOM_NONE || types[1] == XCB_ATOM_NONE) return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), property, XCB_ATOM_ATOM, 32, 2,
                        types);
    xcb_flush(c);
#else
    (void)window;
#endif
}

} // namespace fw::forms
