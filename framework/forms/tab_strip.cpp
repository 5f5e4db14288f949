#include "framework/forms/tab_strip.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace fw::forms {

namespace {

// One tab, drawn by the style as a tab of a tab bar.
class Tab : public QAbstractButton {
public:
    explicit Tab(QWidget *parent) : QAbstractButton(parent) {
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override {
        QStyleOptionTab opt;
        Init(&opt);
        const QSize label = fontMetrics().size(Qt::TextShowMnemonic, text());
        const int h = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this);
        const int v = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this);
        return style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, label + QSize(h, v), this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QStylePainter p(this);
        QStyleOptionTab opt;
        Init(&opt);
        p.drawControl(QStyle::CE_TabBarTabShape, opt);
        p.drawItemText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
                       QPalette::WindowText);
    }

private:
    void Init(QStyleOptionTab *opt) const {
        opt->initFrom(this);
        opt->shape = QTabBar::RoundedNorth;
        opt->text = text();
        opt->position = QStyleOptionTab::Middle;
        if (isChecked()) opt->state |= QStyle::State_Selected;
        if (underMouse()) opt->state |= QStyle::State_MouseOver;
    }
};

} // namespace

TabStrip::TabStrip(QWidget *parent) : QWidget(parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on || id == current_) return;
        current_ = id;
        Q_EMIT currentChanged(id);
    });
}

int TabStrip::addTab(const QString &text) {
    auto *t = new Tab(this);
    t->setText(text);
    const int index = int(tabs_.size());
    tabs_.append(t);
    group_->addButton(t, index);
    t->show();
    if (current_ < 0) {
        const QSignalBlocker block(group_);
        t->setChecked(true);
        current_ = index;
    }
    updateGeometry();
    return index;
}

void TabStrip::setCurrentIndex(int index) {
    if (index < 0 || index >= count()) return;
    tabs_[index]->setChecked(true);
}

QString TabStrip::tabText(int index) const {
    return index >= 0 && index < count() ? tabs_[index]->text() : QString();
}

void TabStrip::setTabText(int index, const QString &text) {
    if (index < 0 || index >= count()) return;
    tabs_[index]->setText(text);
    updateGeometry();
    Arrange(width(), true);
}

QString TabStrip::tabToolTip(int index) const {
    return index >= 0 && index < count() ? tabs_[index]->toolTip() : QString();
}

void TabStrip::setTabToolTip(int index, const QString &tip) {
    if (index >= 0 && index < count()) tabs_[index]->setToolTip(tip);
}

int TabStrip::Arrange(int width, bool apply) const {
    int x = 0, y = 0, rowHeight = 0;
    for (QAbstractButton *t : tabs_) {
        const QSize s = t->sizeHint();
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (apply) t->setGeometry(x, y, s.width(), s.height());
        x += s.width();
        rowHeight = qMax(rowHeight, s.height());
    }
    return y + rowHeight;
}

int TabStrip::heightForWidth(int width) const {
    return Arrange(width, false);
}

QSize TabStrip::sizeHint() const {
    int w = 0;
    for (QAbstractButton *t : tabs_) w += t->sizeHint().width();
    return {w, Arrange(w, false)};
}

QSize TabStrip::minimumSizeHint() const {
    int w = 0;
    for (QAbstractButton *t : tabs_) w = qMax(w, t->sizeHint().width());
    return {w, Arrange(w, false)};
}

void TabStrip::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Arrange(width(), true);
}

void TabStrip::paintEvent(QPaintEvent *) {
    // The line under the tabs, as a tab bar draws its base.
    QStylePainter p(this);
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = QTabBar::RoundedNorth;
    base.rect = QRect(0, height() - 1, width(), 1);
    p.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
}

} // namespace fw::forms
