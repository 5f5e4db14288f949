#include "recorder/ui/windows/small_window_place.h"

#include "base/convert.h"

#include <QStringList>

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

} // namespace rec
