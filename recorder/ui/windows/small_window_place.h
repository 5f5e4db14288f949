#pragma once
// Where a small control window goes at load: the stored [QuickButtons] Pos, when it puts the
// window wholly on the screen away from the top and left edges, else the window's own default.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace rec {

// pos: "left;top;width;height" in twips (missing or non-numeric fields count as 0). frame and
// screen in pixels. The stored left and top in pixels when they may be used.
std::optional<QPoint> StoredSmallWindowPlace(const QString &pos, QSize frame, QSize screen,
                                             int twipsPerPixelX, int twipsPerPixelY);

// Where a window of size frame goes beside owner (both in screen pixels) so that it covers
// none of it: right of it at its top, else left of it, else where it fits best; always wholly
// inside screen.
QPoint BesideWindowPlace(const QRect &owner, QSize frame, const QRect &screen);
constexpr int kBesideGap = 4; // pixels between the two windows

} // namespace rec
