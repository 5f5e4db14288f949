#include "recorder/ui/icons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace rec::icons {

namespace {

QPixmap Canvas(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

} // namespace

QPixmap RecordSymbol(int size) {
    QPixmap p = Canvas(size, size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(220, 30, 30));
    g.setPen(QColor(140, 0, 0));
    g.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    return p;
}

QPixmap StopSymbol(int size) {
    QPixmap p = Canvas(size, size);
    QPainter g(&p);
    g.setBrush(QColor(40, 40, 40));
    g.setPen(Qt::NoPen);
    g.drawRect(QRectF(2, 2, size - 4, size - 4));
    return p;
}

QPixmap SkipArrow(int size, bool enabled) {
    QPixmap p = Canvas(size, size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(enabled ? QColor(30, 140, 30) : QColor(170, 170, 170));
    g.setPen(Qt::NoPen);
    QPainterPath path;
    path.moveTo(1, 1);
    path.lineTo(size - 1, size / 2.0);
    path.lineTo(1, size - 1);
    path.closeSubpath();
    g.drawPath(path);
    return p;
}

QIcon ProgramIcon(int state) {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap p = Canvas(size, size);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        const QColor body = state == 1   ? QColor(200, 30, 30)
                            : state == 2 ? QColor(230, 160, 20)
                                         : QColor(30, 90, 170);
        g.setBrush(body);
        g.setPen(body.darker(150));
        g.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
        // A note: stem and head.
        g.setBrush(Qt::white);
        g.setPen(Qt::NoPen);
        const double u = size / 16.0;
        g.drawEllipse(QRectF(4 * u, 9 * u, 5 * u, 4 * u));
        g.drawRect(QRectF(8 * u, 3 * u, 1.5 * u, 8 * u));
        g.drawRect(QRectF(8 * u, 3 * u, 4 * u, 1.5 * u));
        icon.addPixmap(p);
    }
    return icon;
}

QPixmap Logo(int height) {
    QFont f;
    f.setPixelSize(height * 6 / 10);
    f.setBold(true);
    const QString name = QStringLiteral("Sonvale");
    const int width = height + height / 6 + QFontMetrics(f).horizontalAdvance(name) + height / 6;
    QPixmap p = Canvas(width, height);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.drawPixmap(0, 0, ProgramIcon(0).pixmap(height, height));
    g.setFont(f);
    g.setPen(QColor(30, 90, 170));
    g.drawText(QRect(height + height / 6, 0, width - height, height), Qt::AlignVCenter | Qt::AlignLeft, name);
    return p;
}

} // namespace rec::icons
