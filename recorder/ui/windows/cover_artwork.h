#pragma once
// The cover window's pictures, drawn at run time: its frame (the key colour outside the rounded
// frame is transparent) and the picture buttons.
#include <QColor>
#include <QPixmap>

namespace rec::artwork {

QPixmap CoverFrame(int width, int height, QColor key);
// A symbol centred on a grey button face of the given size.
QPixmap PictureButton(const QPixmap &symbol, int width, int height);

} // namespace rec::artwork
