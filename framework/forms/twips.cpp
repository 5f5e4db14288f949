#include "framework/forms/twips.h"

#include "base/convert.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace fw::forms {

TwipsPerPixel TwipsPerPixelAt(double dpiX, double dpiY) {
    auto whole = [](double dpi) { return qMax(1, int(vb::RoundHalfEven(1440.0 / (dpi > 0 ? dpi : 96)))); };
    return {whole(dpiX), whole(dpiY)};
}

TwipsPerPixel ScreenTwipsPerPixel(const QWidget *w) {
    const QScreen *s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? TwipsPerPixelAt(s->logicalDotsPerInchX(), s->logicalDotsPerInchY()) : TwipsPerPixel{};
}

QString WindowPosText(const QRect &frame, TwipsPerPixel t) {
    return QStringLiteral("%1;%2;%3;%4")
        .arg(frame.x() * t.x)
        .arg(frame.y() * t.y)
        .arg(frame.width() * t.x)
        .arg(frame.height() * t.y);
}

StoredPos ParseWindowPos(const QString &text) {
    QStringList f = text.split(u';');
    while (f.size() < 4) f << QString();
    return {vb::Val(f[0]), vb::Val(f[1]), vb::Val(f[2]), vb::Val(f[3])};
}

QPoint PixelsOf(double leftTwips, double topTwips, TwipsPerPixel t) {
    return {int(leftTwips / t.x), int(topTwips / t.y)};
}

} // namespace fw::forms
