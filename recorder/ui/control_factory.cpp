#include "recorder/ui/control_factory.h"

namespace rec::make {

QLineEdit *NumberBox(QWidget *parent, const QString &name, int key, const QString &text, int chars) {
    auto *e = Control(new QLineEdit(text, parent), name, -1, key);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(chars, u'0')) + 16);
    return e;
}

QLineEdit *TextBox(QWidget *parent, const QString &name, int index, int key, const QString &text) {
    return Control(new QLineEdit(text, parent), name, index, key);
}

} // namespace rec::make
