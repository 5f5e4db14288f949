#include "recorder/ui/windows/cover_artwork.h"

#include <QLinearGradient>
#include <QPainter>

namespace rec::artwork {

QPixmap CoverFrame(int width, int height, QColor key) {
    QPixmap p(width, height);
    p.fill(key);
    QPainter g(&p);
    // No antialiasing: the edge must not produce shades near the key colour.
    QLinearGradient face(0, 0, 0, height);
    face.setColorAt(0, QColor(96, 104, 120));
    face.setColorAt(1, QColor(40, 44, 52));
    g.setPen(QColor(24, 26, 30));
    g.setBrush(face);
    g.drawRoundedRect(QRect(0, 0, width - 1, height - 1), 6, 6);
    g.setPen(QColor(150, 156, 170));
    g.setBrush(QColor(192, 192, 192));
    g.drawRect(QRect(2, 2, width - 5, width - 5));
    return p;
}

QPixmap PictureButton(const QPixmap &symbol, int width, int height) {
    QPixmap p(width, height);
    p.fill(QColor(192, 192, 192));
    QPainter g(&p);
    g.setPen(QColor(128, 128, 128));
    g.drawRect(QRect(0, 0, width - 1, height - 1));
    g.drawPixmap((width - symbol.width()) / 2, (height - symbol.height()) / 2, symbol);
    return p;
}

} // namespace rec::artwork
