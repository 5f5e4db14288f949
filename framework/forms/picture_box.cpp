#include "framework/forms/picture_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace fw::forms {

PictureBox::PictureBox(QWidget *parent, int width, int height)
    : QWidget(parent), image_(width, height, QImage::Format_RGB32) {
    image_.fill(Qt::white);
    setFixedSize(width + 2, height + 2);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    width_ = width;
    height_ = height;
}

void PictureBox::SetScale(double left, double top, double width, double height) {
    left_ = left;
    top_ = top;
    width_ = width == 0 ? 1 : width;
    height_ = height == 0 ? 1 : height;
}

int PictureBox::PixelX(double x) const {
    const int px = int(std::floor((x - left_) * image_.width() / width_));
    return std::clamp(px, 0, image_.width() - 1);
}

int PictureBox::PixelY(double y) const {
    const int py = int(std::floor((y - top_) * image_.height() / height_));
    return std::clamp(py, 0, image_.height() - 1);
}

void PictureBox::FillBox(double x1, double y1, double x2, double y2, QColor color) {
    const int a = PixelX(x1), b = PixelX(x2), c = PixelY(y1), d = PixelY(y2);
    const int x0 = std::min(a, b), xn = std::max(a, b), y0 = std::min(c, d), yn = std::max(c, d);
    const QRgb rgb = color.rgb();
    for (int y = y0; y <= yn; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image_.scanLine(y));
        std::fill(line + x0, line + xn + 1, rgb);
    }
    update(QRect(x0 + 1, y0 + 1, xn - x0 + 1, yn - y0 + 1));
}

void PictureBox::VerticalLine(double x, double y1, double y2, QColor color) {
    FillBox(x, y1, x, y2, color);
}

void PictureBox::ScrollLeft(int pixels) {
    if (pixels <= 0) return;
    pixels = std::min(pixels, image_.width());
    const int keep = image_.width() - pixels;
    for (int y = 0; y < image_.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image_.scanLine(y));
        std::memmove(line, line + pixels, std::size_t(keep) * sizeof(QRgb));
    }
    update();
}

void PictureBox::Clear(QColor color) {
    image_.fill(color);
    update();
}

void PictureBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Opaque, so every device pixel is painted at every scale: the frame's colour first, a
    // pixel beyond the box (the paint's clip keeps it to the box) for the rows and columns that
    // a fractional scale rounds into it, then the drawing over all of it but the frame.
    painter.fillRect(rect().adjusted(-1, -1, 1, 1), palette().color(QPalette::Mid));
    painter.drawImage(QRect(1, 1, image_.width(), image_.height()), image_);
    if (overlay_) {
        painter.translate(1, 1);
        painter.setClipRect(0, 0, image_.width(), image_.height());
        overlay_(painter);
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT Clicked();
}

void PictureBox::mouseMoveEvent(QMouseEvent *event) {
    const QPointF p = event->position() - QPointF(1, 1);
    // The left and top edge of the pixel under the mouse.
    Q_EMIT MouseMoved(left_ + std::floor(p.x()) * width_ / image_.width(),
                      top_ + std::floor(p.y()) * height_ / image_.height());
}

} // namespace fw::forms
