#include "framework/forms/one_line_list.h"

#include "base/errors.h"

#include <QScrollBar>
#include <QTimer>

namespace fw::forms {

OneLineList::OneLineList(QWidget *parent) : QListWidget(parent) {
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only the user's own moves count: layout changes scroll the list too.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderNoAction || inCode_) return;
        userMove_ = true;
        QTimer::singleShot(0, this, [this] { userMove_ = false; });
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
        if (!userMove_) return;
        userMove_ = false;
        Q_EMIT Scrolled();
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

void OneLineList::rowsInserted(const QModelIndex &parent, int start, int end) {
    QListWidget::rowsInserted(parent, start, end);
    const int h = sizeHint().height() - 2 * frameWidth();
    for (int i = start; i <= end; ++i) item(i)->setSizeHint(QSize(0, h));
}

QSize OneLineList::sizeHint() const {
    const int row = fontMetrics().height() + 4;
    const int w = fontMetrics().horizontalAdvance(QStringLiteral(" 000 ")) +
                  verticalScrollBar()->sizeHint().width() + 2 * frameWidth() + 6;
    return {w, qMax(row + 2 * frameWidth(), verticalScrollBar()->sizeHint().width() * 2)};
}

} // namespace fw::forms
