#include "framework/forms/scale_form.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace fw::forms {

namespace {

bool InLayout(const QWidget *w) {
    const QWidget *p = w->parentWidget();
    return p && p->layout() && p->layout()->indexOf(const_cast<QWidget *>(w)) >= 0;
}

bool InScrollArea(const QWidget *w) {
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p)) return true;
    return false;
}

// The width a button's text and icon need inside its frame.
int ButtonTextWidth(const QAbstractButton *b) {
    QString text = b->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    int textWidth = 0;
    for (const QString &line : text.split(u'\n'))
        textWidth = qMax(textWidth, b->fontMetrics().horizontalAdvance(line));
    return textWidth + (b->icon().isNull() ? 0 : b->iconSize().width() + 4) + 8;
}

// The size a control placed by hand needs for its text; its own size where it has no text.
QSize NeededSize(const QWidget *w) {
    QSize need = w->size();
    if (w->layout()) return need.expandedTo(w->sizeHint());
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty()) return need;
        if (l->wordWrap()) return need.expandedTo({need.width(), l->heightForWidth(need.width())});
        return need.expandedTo(l->sizeHint());
    }
    if (const auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (b->text().isEmpty()) return need;
        if (!qobject_cast<const QPushButton *>(b)) return need.expandedTo(b->sizeHint());
        // A button keeps its drawn size while its text fits: the style's minimum button is
        // wider than many a design's.
        const int lines = int(b->text().count(u'\n')) + 1;
        return need.expandedTo({ButtonTextWidth(b), lines * b->fontMetrics().height() + 2});
    }
    if (const auto *g = qobject_cast<const QGroupBox *>(w)) {
        if (g->title().isEmpty()) return need;
        return need.expandedTo({g->minimumSizeHint().width(), 0});
    }
    return need;
}

bool Placed(const QWidget *c) {
    return !c->isWindow() && !InLayout(c) && !InScrollArea(c);
}

// Grows w to its text, children first so that a container grows around the controls that
// grew in it; controls after a grown one (to its right, or below it) move on by as much, so
// nothing comes to lie over its neighbour. Returns whether w grew.
bool Fit(QWidget *w, QSet<const QWidget *> &grown) {
    QList<QWidget *> children;
    for (QObject *o : w->children())
        if (auto *c = qobject_cast<QWidget *>(o); c && !c->isWindow()) children << c;
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
    bool childGrew = false;
    for (QWidget *c : children) {
        const QRect before = c->geometry();
        if (!Fit(c, grown) || !Placed(c)) continue;
        childGrew = true;
        const int dx = c->width() - before.width();
        const int dy = c->height() - before.height();
        for (QWidget *s : children) {
            if (s == c || !Placed(s)) continue;
            const QRect g = s->geometry();
            const bool besideRows = g.top() < before.bottom() && g.bottom() > before.top();
            const bool besideColumns = g.left() < before.right() && g.right() > before.left();
            if (dx > 0 && besideRows && g.left() >= before.right() - 3) s->move(g.x() + dx, s->y());
            if (dy > 0 && besideColumns && g.top() >= before.bottom() - 3) s->move(s->x(), g.y() + dy);
        }
    }
    if (w->isWindow()) return childGrew;
    // A layout may squeeze a button below its size hint: never below its text.
    if (auto *b = qobject_cast<QPushButton *>(w); b && !Placed(w) && !b->text().isEmpty())
        b->setMinimumWidth(qMax(b->minimumWidth(), ButtonTextWidth(b)));
    QSize need = Placed(w) ? NeededSize(w) : w->size();
    if (childGrew && !w->layout()) {
        // The container keeps its margin around the children that grew.
        for (QWidget *c : children) {
            if (c->isHidden() || c->x() < 0 || c->y() < 0 || !Placed(c)) continue;
            need = need.expandedTo({c->geometry().right() + 1 + qBound(0, c->x(), 8),
                                    c->geometry().bottom() + 1 + qBound(0, c->y(), 8)});
        }
    }
    if (!Placed(w) || (need.width() <= w->width() && need.height() <= w->height())) return false;
    need = need.expandedTo(w->size());
    if (w->minimumSize() == w->maximumSize() && w->minimumSize() != QSize(0, 0))
        w->setFixedSize(need);
    else
        w->resize(need);
    grown.insert(w);
    return true;
}

} // namespace

ScaleFactors ScaleFactorsOf(TwipsPerPixel t) {
    return {t.x / 12.0, t.y / 12.0};
}

ScaleFactors ScaleForm(QWidget *form, bool resizeForm) {
    const ScaleFactors factors = ScaleFactorsOf(ScreenTwipsPerPixel(form));
    if (!form) return factors;
    form->ensurePolished();
    for (QWidget *w : form->findChildren<QWidget *>()) w->ensurePolished();
    QSet<const QWidget *> grown;
    Fit(form, grown);
    if (QLayout *l = form->layout()) l->activate();
    if (resizeForm) {
        QSize want = form->size();
        if (form->layout()) want = want.expandedTo(form->sizeHint());
        for (QObject *o : form->children()) {
            auto *c = qobject_cast<QWidget *>(o);
            if (!c || c->isHidden() || !grown.contains(c) || c->x() < 0 || c->y() < 0) continue;
            want = want.expandedTo({c->geometry().right() + 1 + qBound(0, c->x(), 8),
                                    c->geometry().bottom() + 1 + qBound(0, c->y(), 8)});
        }
        if (const QScreen *s = form->screen()) want = want.boundedTo(s->availableGeometry().size());
        if (want != form->size()) {
            if (form->minimumSize() == form->maximumSize() && form->minimumSize() != QSize(0, 0))
                form->setFixedSize(want);
            else
                form->resize(want);
        }
    }
    return factors;
}

} // namespace fw::forms
