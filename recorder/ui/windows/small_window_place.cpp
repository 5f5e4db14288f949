#include "recorder/ui/windows/small_window_place.h"

#include "base/convert.h"

#include <QStringList>

#include <algorithm>

namespace rec {

std::optional<QPoint> StoredSmallWindowPlace(const QString &pos, QSize frame, QSize screen,
                                             int twipsPerPixelX, int twipsPerPixelY) {
    QStringList fields = pos.split(u';');
    while (fields.size() < 4) fields << QString();
    const double left = vb::Val(fields[0]);
    const double top = vb::Val(fields[1]);
    const double width = double(frame.width()) * twipsPerPixelX;
    const double height = double(frame.height()) * twipsPerPixelY;
    if (left < 0 || top < 0 || vb::RoundHalfEven(left) == 0 || vb::RoundHalfEven(top) == 0)
        return std::nullopt;
    if (left + width > double(screen.width()) * twipsPerPixelX) return std::nullopt;
    if (top + height > double(screen.height()) * twipsPerPixelY) return std::nullopt;
    return QPoint(int(left / twipsPerPixelX), int(top / twipsPerPixelY));
}

QPoint BesideWindowPlace(const QRect &owner, QSize frame, const QRect &screen) {
    const int top =
        std::clamp(owner.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - frame.height()));
    const int gap = kBesideGap;
    if (owner.right() + 1 + gap + frame.width() <= screen.right() + 1) return {owner.right() + 1 + gap, top};
    if (owner.left() - gap - frame.width() >= screen.left()) return {owner.left() - gap - frame.width(), top};
    // No room at either side: below or above the owner, else the screen's top right corner.
    const int left = std::clamp(owner.right() + 1 - frame.width(), screen.left(),
                                std::max(screen.left(), screen.right() + 1 - frame.width()));
    if (owner.bottom() + 1 + gap + frame.height() <= screen.bottom() + 1)
        return {left, owner.bottom() + 1 + gap};
    if (owner.top() - gap - frame.height() >= screen.top()) return {left, owner.top() - gap - frame.height()};
    return {std::max(screen.left(), screen.right() + 1 - frame.width()), screen.top()};
}

} // namespace rec
