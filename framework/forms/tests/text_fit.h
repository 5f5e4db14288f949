#pragma once
// What a user sees cut off in a window: every shown label, check box, option button,
// button and frame whose text needs more room than its control has, or whose control
// reaches outside its container. One line per fault, naming the control and its text.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace fw::forms::testing {

inline QString Shown(QString text) {
    // "&&" shows one "&", a single "&" marks the access key and takes no room.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

inline int TextWidth(const QFontMetrics &fm, const QString &text) {
    int w = 0;
    for (const QString &line : Shown(text).split(u'\n')) w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

inline int TextHeight(const QFontMetrics &fm, const QString &text) {
    return int(Shown(text).count(u'\n') + 1) * fm.height();
}

inline QString Who(const QWidget *w, const QString &text) {
    const QVariant index = w->property("index");
    return QStringLiteral("%1.%2%3 \"%4\" (%5x%6)")
        .arg(w->window()->objectName(), w->objectName(),
             index.isValid() ? QStringLiteral("(%1)").arg(index.toInt()) : QString(), text)
        .arg(w->width())
        .arg(w->height());
}

inline bool InsideScrolled(const QWidget *w) {
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p)) return true;
    return false;
}

// The faults of one control; none for a control without text.
inline QStringList ControlFaults(const QWidget *w) {
    QStringList faults;
    const QFontMetrics fm = w->fontMetrics();
    QString text;
    int needW = 0, needH = 0;
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText) return {};
        text = l->text();
        const QRect room = l->contentsRect();
        if (l->wordWrap()) {
            needW = 0;
            needH = l->heightForWidth(l->width());
            // A word longer than the line does not wrap.
            for (const QString &word : Shown(text).split(QRegularExpression(QStringLiteral("[ \n]"))))
                needW = qMax(needW, fm.horizontalAdvance(word) + l->width() - room.width());
        } else {
            needW = TextWidth(fm, text) + l->width() - room.width() + 2 * l->margin();
            needH = TextHeight(fm, text) + l->height() - room.height();
        }
    } else if (const auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (b->text().isEmpty()) return {};
        text = b->text();
        if (qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b)) {
            const QSize hint = b->sizeHint();
            needW = hint.width();
            needH = TextHeight(fm, text);
        } else {
            // The frame and its padding take a few pixels at each side.
            needW = TextWidth(fm, text) + (b->icon().isNull() ? 0 : b->iconSize().width() + 4) + 8;
            needH = fm.height();
        }
    } else if (const auto *g = qobject_cast<const QGroupBox *>(w)) {
        if (g->title().isEmpty()) return {};
        text = g->title();
        needW = TextWidth(fm, text) + 8;
        needH = fm.height();
    } else {
        return {};
    }
    if (needW > w->width() || needH > w->height())
        faults << QStringLiteral("%1 needs %2x%3").arg(Who(w, text)).arg(needW).arg(needH);
    // A control reaching outside its container is cut off there (scrolled content aside).
    const QWidget *p = w->parentWidget();
    if (p && !p->isWindow() && !InsideScrolled(w) && !p->rect().contains(w->geometry()) && w->x() > -1000)
        faults << QStringLiteral("%1 leaves its container %2 (%3x%4) at %5,%6")
                      .arg(Who(w, text), p->objectName())
                      .arg(p->width())
                      .arg(p->height())
                      .arg(w->x())
                      .arg(w->y());
    else if (p && p->isWindow() && !p->rect().contains(w->geometry()) && w->x() > -1000)
        faults << QStringLiteral("%1 leaves the window (%2x%3)")
                      .arg(Who(w, text))
                      .arg(p->width())
                      .arg(p->height());
    return faults;
}

// Every control of window that the user sees now.
inline QStringList TextFaults(QWidget *window) {
    QStringList faults;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisibleTo(window)) continue;
        faults << ControlFaults(w);
    }
    return faults;
}

// The application font at the point size it has on a screen of dpi dots per inch: what a
// larger screen resolution does to every text drawn in points.
class FontAtDpi {
public:
    explicit FontAtDpi(double dpi) : saved_(QApplication::font()) {
        QFont f = saved_;
        if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * dpi / 96.0);
        QApplication::setFont(f);
    }
    ~FontAtDpi() { QApplication::setFont(saved_); }

private:
    QFont saved_;
};

} // namespace fw::forms::testing
