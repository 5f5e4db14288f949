#include "framework/forms/one_line_list.h"

#include "base/errors.h"

#include <QScrollBar>

namespace fw::forms {

OneLineList::OneLineList(QWidget *parent) : QListWidget(parent) {
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
        if (!inCode_) Q_EMIT Scrolled();
    });
}

void OneLineList::SetListIndex(int index) {
    if (index < -1 || index >= count()) throw vb::InvalidCallError("Invalid property value");
    inCode_ = true;
    setCurrentRow(index);
    if (index >= 0) verticalScrollBar()->setValue(index);
    inCode_ = false;
}

int OneLineList::TopIndex() const {
    return verticalScrollBar()->value();
}

void OneLineList::SetTopIndex(int index) {
    inCode_ = true;
    verticalScrollBar()->setValue(index);
    inCode_ = false;
}

QSize OneLineList::sizeHint() const {
    const int row = fontMetrics().height() + 4;
    const int w = fontMetrics().horizontalAdvance(QStringLiteral(" 000 ")) +
                  verticalScrollBar()->sizeHint().width() + 2 * frameWidth() + 6;
    return {w, qMax(row + 2 * frameWidth(), verticalScrollBar()->sizeHint().width() * 2)};
}

} // namespace fw::forms
