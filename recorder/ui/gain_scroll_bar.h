#pragma once
// The gain's vertical scroll bar: the greatest gain at the top, the least at the bottom, and
// every way of moving it (arrows, clicks beside the thumb, keys, wheel, drag) moves the thumb
// towards where it goes; Tab and a click give it the keyboard.
#include <QScrollBar>

namespace rec {

class GainScrollBar : public QScrollBar {
public:
    explicit GainScrollBar(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool mouseHeld_ = false;
};

} // namespace rec
