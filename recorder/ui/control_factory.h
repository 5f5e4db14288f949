#pragma once
// Small makers for the main window's controls: each gets its name, its array index (-1 for
// none), its localization key (0 for none) and its design text.
#include "framework/forms/vb_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace rec::make {

template <class W> W *Control(W *w, const QString &name, int index, int key) {
    fw::forms::Named(w, name, index);
    if (key != 0) fw::forms::SetLocKey(w, key);
    return w;
}

inline QLabel *Label(QWidget *parent, const QString &name, int index, int key, const QString &text) {
    return Control(new QLabel(text, parent), name, index, key);
}
inline QCheckBox *Check(QWidget *parent, const QString &name, int index, int key, const QString &text) {
    return Control(new QCheckBox(text, parent), name, index, key);
}
inline QPushButton *Button(QWidget *parent, const QString &name, int index, int key, const QString &text) {
    auto *b = Control(new QPushButton(text, parent), name, index, key);
    b->setAutoDefault(false);
    return b;
}
inline QRadioButton *Option(QWidget *parent, const QString &name, int index, int key, const QString &text) {
    return Control(new QRadioButton(text, parent), name, index, key);
}
inline QGroupBox *Frame(QWidget *parent, const QString &name, int key, const QString &title) {
    return Control(new QGroupBox(title, parent), name, -1, key);
}
// A right-aligned number box about chars digits wide.
QLineEdit *NumberBox(QWidget *parent, const QString &name, int key, const QString &text, int chars = 6);
QLineEdit *TextBox(QWidget *parent, const QString &name, int index, int key, const QString &text = {});

} // namespace rec::make
