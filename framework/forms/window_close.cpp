#include "framework/forms/window_close.h"

#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <cstdint>
#include <cstdlib>

namespace fw::forms {

void OfferNoWindowClose(QWidget *window) {
#if QT_CONFIG(xcb)
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window || !window->windowHandle()) return;
    xcb_connection_t *c = x11->connection();
    if (!c) return;
    static const char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
    if (!reply) return;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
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

} // namespace fw::forms
