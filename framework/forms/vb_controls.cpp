#include "framework/forms/vb_controls.h"

#include "base/errors.h"

#include <QAbstractSlider>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace fw::forms {

int IndexOf(const QObject *o) {
    const QVariant v = o ? o->property("index") : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void SetLocKey(QObject *o, int key) {
    o->setProperty("whatsThisHelpID", key);
}
void SetFormLocKey(QObject *form, int key) {
    form->setProperty("helpContextID", key);
}

int CheckValue(const QCheckBox *c) {
    switch (c->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void SetCheckValue(QCheckBox *c, int value) {
    Qt::CheckState state = Qt::Unchecked;
    switch (value) {
    case 0:
        break;
    case 1:
        state = Qt::Checked;
        break;
    case 2:
        c->setTristate(true);
        state = Qt::PartiallyChecked;
        break;
    default:
        throw vb::InvalidCallError("Invalid property value");
    }
    // The same value raises nothing, but setCheckState would still repaint the box and the
    // frame behind it; the supervisor mirrors the flags into the boxes every second.
    if (c->checkState() != state) c->setCheckState(state);
}

void OnClick(QCheckBox *c, std::function<void()> handler) {
    QObject::connect(c, &QCheckBox::stateChanged, c, [c, handler](int state) {
        // Grayed is a state code may set; the user only toggles between checked and not.
        if (state != Qt::PartiallyChecked) c->setTristate(false);
        handler();
    });
}

OptionArray::OptionArray(QObject *owner) : group_(new QButtonGroup(owner)) {
    group_->setExclusive(true);
}

void OptionArray::Add(QRadioButton *b) {
    group_->addButton(b, IndexOf(b));
    buttons_.push_back(b);
}

QRadioButton *OptionArray::operator()(int index) const {
    for (QRadioButton *b : buttons_)
        if (IndexOf(b) == index) return b;
    return nullptr;
}

int OptionArray::Selected() const {
    for (QRadioButton *b : buttons_)
        if (b->isChecked()) return IndexOf(b);
    return -1;
}

void OptionArray::Select(int index) {
    QRadioButton *b = (*this)(index);
    if (!b) throw vb::InvalidCallError("Control array element doesn't exist");
    b->setChecked(true);
}

void OptionArray::OnClick(std::function<void(int)> handler) {
    for (QRadioButton *b : buttons_)
        QObject::connect(b, &QRadioButton::toggled, b, [b, handler](bool on) {
            if (on) handler(IndexOf(b));
        });
}

int ListIndex(const QComboBox *c) {
    return c->currentIndex();
}

void SetListIndex(QComboBox *c, int index) {
    if (index < -1 || index >= c->count()) throw vb::InvalidCallError("Invalid property value");
    c->setCurrentIndex(index);
}

void AddListItem(QComboBox *c, const QString &text) {
    const QSignalBlocker block(c);
    const int before = c->currentIndex();
    c->addItem(text);
    if (before != c->currentIndex()) c->setCurrentIndex(before);
}

void ClearList(QComboBox *c) {
    const QSignalBlocker block(c);
    c->clear();
}

void OnClick(QComboBox *c, std::function<void()> handler) {
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [handler](int) { handler(); });
}

void SetSliderValue(QAbstractSlider *s, int value) {
    if (value < s->minimum() || value > s->maximum()) throw vb::InvalidCallError("Invalid property value");
    s->setValue(value);
}

void OnChange(QAbstractSlider *s, std::function<void()> handler) {
    s->setTracking(false);
    QObject::connect(s, &QAbstractSlider::valueChanged, s, [handler](int) { handler(); });
}

void OnScroll(QAbstractSlider *s, std::function<void()> handler) {
    QObject::connect(s, &QAbstractSlider::sliderMoved, s, [handler](int) { handler(); });
}

namespace {

class ClickFilter : public QObject {
public:
    ClickFilter(QWidget *w, std::function<void()> h) : QObject(w), handler_(std::move(h)) {}
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(e);
            auto *w = static_cast<QWidget *>(watched);
            if (me->button() == Qt::LeftButton && w->isEnabled() &&
                w->rect().contains(me->position().toPoint()))
                handler_();
        }
        return false;
    }

private:
    std::function<void()> handler_;
};

} // namespace

void ShowAsLink(QLabel *label) {
    QFont link = label->font();
    link.setUnderline(true);
    label->setFont(link);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 200));
    label->setPalette(blue);
    label->setCursor(Qt::PointingHandCursor);
}

void OnWidgetClick(QWidget *w, std::function<void()> handler) {
    w->installEventFilter(new ClickFilter(w, std::move(handler)));
}

VbTimer::VbTimer(QObject *parent, const QString &name, int interval) : QTimer(parent) {
    setObjectName(name);
    setInterval(interval);
}

void VbTimer::SetEnabled(bool on) {
    if (on && !isActive()) start();
    if (!on) stop();
}

} // namespace fw::forms
