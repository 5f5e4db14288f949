#include "framework/help/control_state.h"

#include "framework/forms/public_procedures.h"
#include "framework/forms/vb_controls.h"

#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QWidget>

namespace fw::help {

int ControlValue(const QObject *control) {
    if (auto *c = qobject_cast<const QCheckBox *>(control)) return forms::CheckValue(c);
    if (auto *r = qobject_cast<const QRadioButton *>(control)) return r->isChecked() ? -1 : 0;
    if (auto *s = qobject_cast<const QAbstractSlider *>(control)) return s->value();
    throw forms::NoSuchProcedure();
}

void SetControlValue(QObject *control, int value) {
    if (auto *c = qobject_cast<QCheckBox *>(control)) return forms::SetCheckValue(c, value);
    if (auto *r = qobject_cast<QRadioButton *>(control)) return r->setChecked(value != 0);
    if (auto *s = qobject_cast<QAbstractSlider *>(control)) return forms::SetSliderValue(s, value);
    throw forms::NoSuchProcedure();
}

bool ControlEnabled(const QObject *control) {
    if (auto *w = qobject_cast<const QWidget *>(control)) return !w->testAttribute(Qt::WA_ForceDisabled);
    if (auto *a = qobject_cast<const QAction *>(control)) return a->isEnabled();
    return true;
}

bool ControlVisible(const QObject *control) {
    if (auto *w = qobject_cast<const QWidget *>(control))
        return !(w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden));
    if (auto *a = qobject_cast<const QAction *>(control)) return a->isVisible();
    return true;
}

void FocusControl(QObject *control) {
    if (auto *w = qobject_cast<QWidget *>(control)) w->setFocus(Qt::OtherFocusReason);
}

} // namespace fw::help
