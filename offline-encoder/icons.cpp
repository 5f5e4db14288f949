#include "offline-encoder/icons.h"

#include <QPainter>

namespace dov::icons {

QPixmap BusyStep(int step, int size) {
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(1, 1, size - 2, size - 2);
    g.setPen(QColor(30, 60, 120));
    g.setBrush(QColor(60, 110, 200));
    g.drawEllipse(disc);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(240, 200, 40));
    g.drawPie(disc.adjusted(3, 3, -3, -3), (90 - 90 * step) * 16, -90 * 16);
    g.setBrush(QColor(250, 250, 250));
    const double hole = size / 6.0;
    g.drawEllipse(disc.center(), hole, hole);
    return p;
}

QPixmap Logo(int height) {
    const int width = height * 5;
    QPixmap p(width, height);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.drawPixmap(0, 0, BusyStep(2, height));
    QFont f = g.font();
    f.setBold(true);
    f.setPixelSize(height * 6 / 10);
    g.setFont(f);
    g.setPen(QColor(30, 60, 120));
    g.drawText(QRect(height + height / 4, 0, width - height, height), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Dovrane"));
    return p;
}

} // namespace dov::icons
