#pragma once
// Window positions are stored in twips (1/1440 inch), as the settings files have always kept
// them; the screen's twips per pixel are whole numbers (15 at 96 dots per inch). Every
// program converts through here. The layout of the windows themselves is left to Qt's
// layouts, which already follow the screen's resolution.
#include <QRect>
#include <QString>

class QWidget;

namespace fw::forms {

struct TwipsPerPixel {
    int x = 15;
    int y = 15;
};

// From the logical dots per inch of the widget's screen (the primary screen without one).
TwipsPerPixel ScreenTwipsPerPixel(const QWidget *w);
TwipsPerPixel TwipsPerPixelAt(double dpiX, double dpiY);

// left;top;width;height in twips, decimal text without blanks.
QString WindowPosText(const QRect &frame, TwipsPerPixel t);
// The four fields of a stored position (missing or unreadable fields are 0), in twips.
struct StoredPos {
    double left = 0, top = 0, width = 0, height = 0;
};
StoredPos ParseWindowPos(const QString &text);
// A position in twips on the screen, in pixels (truncated as the twips grid does).
QPoint PixelsOf(double leftTwips, double topTwips, TwipsPerPixel t);

} // namespace fw::forms
