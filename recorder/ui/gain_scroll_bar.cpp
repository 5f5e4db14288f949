#include "recorder/ui/gain_scroll_bar.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace rec {

GainScrollBar::GainScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent) {
    // Drawn upside down, keys and the wheel then follow the drawing; Qt's arrows and page
    // clicks still step as if the least were at the top, so those are turned round.
    setInvertedAppearance(true);
    setInvertedControls(false);
    // Like the other controls of its tab, it takes the keyboard by Tab and by a click.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (!mouseHeld_) return;
        const int from = value();
        switch (action) {
        case SliderSingleStepAdd:
            setSliderPosition(from - singleStep());
            break;
        case SliderSingleStepSub:
            setSliderPosition(from + singleStep());
            break;
        case SliderPageStepAdd:
            setSliderPosition(from - pageStep());
            break;
        case SliderPageStepSub:
            setSliderPosition(from + pageStep());
            break;
        default:
            break;
        }
    });
}

void GainScrollBar::paintEvent(QPaintEvent *event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus()) return;
    // The style draws no focus on a scroll bar: a dotted frame says where the keys go.
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

void GainScrollBar::mousePressEvent(QMouseEvent *event) {
    mouseHeld_ = true;
    QScrollBar::mousePressEvent(event);
}

void GainScrollBar::mouseReleaseEvent(QMouseEvent *event) {
    QScrollBar::mouseReleaseEvent(event);
    mouseHeld_ = false;
}

} // namespace rec
