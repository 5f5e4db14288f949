#pragma once
// A picture box that keeps its drawing (auto-redraw): everything is drawn into an image in
// the box's own user scale and shown from there, so window repaints draw nothing anew. Filled
// boxes and lines cover the pixel columns and rows their corners fall into; Scroll moves the
// drawing left like a block copy. Fixed overlays (scale lines) are painted over the image
// and never become part of it.
#include <QImage>
#include <QWidget>

#include <functional>

namespace fw::forms {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    // width x height: the drawing area in pixels (the box adds a one-pixel frame around it).
    PictureBox(QWidget *parent, int width, int height);

    // The user scale: x from left to left + width, y from top to top + height.
    void SetScale(double left, double top, double width, double height);
    int PixelX(double x) const;
    int PixelY(double y) const;

    // A filled box between two corners (user units).
    void FillBox(double x1, double y1, double x2, double y2, QColor color);
    // A vertical line at column x from y1 to y2 (user units).
    void VerticalLine(double x, double y1, double y2, QColor color);
    // Moves the drawing left by pixels; the columns that come free keep what they showed.
    void ScrollLeft(int pixels);
    void Clear(QColor color = Qt::white);

    const QImage &Image() const { return image_; }
    // Painted over the image, in widget pixels of the drawing area.
    void SetOverlay(std::function<void(QPainter &)> overlay) { overlay_ = std::move(overlay); }

Q_SIGNALS:
    void Clicked();
    // Position in user units while the mouse moves over the box.
    void MouseMoved(double x, double y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QImage image_;
    double left_ = 0, top_ = 0, width_ = 1, height_ = 1;
    std::function<void(QPainter &)> overlay_;
};

} // namespace fw::forms
