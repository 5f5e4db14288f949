#pragma once
// Controls with the classic event rules. Setting a check box, an option button, a list's
// selection or a scroll bar's value in code raises its handler when the value changes;
// setting a text box's text raises nothing; a value the control cannot take throws
// vb::Error and changes nothing (no event). Control arrays carry their index in the
// dynamic property "index", the localization key in "whatsThisHelpID" ("helpContextID" for
// forms and menu items).
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <vector>

class QAbstractSlider;
class QButtonGroup;
class QLabel;

namespace fw::forms {

// Naming.
template <class W> W *Named(W *w, const QString &name, int index = -1) {
    w->setObjectName(name);
    if (index >= 0) w->setProperty("index", index);
    return w;
}
int IndexOf(const QObject *o); // -1 for a control that is no array member
void SetLocKey(QObject *o, int key);
void SetFormLocKey(QObject *form, int key);

// Check boxes: 0 unchecked, 1 checked, 2 grayed.
int CheckValue(const QCheckBox *c);
void SetCheckValue(QCheckBox *c, int value); // other values throw
void OnClick(QCheckBox *c, std::function<void()> handler);

// Option buttons of one array: exactly one selected; Click(index) when one becomes selected,
// also when code selects it.
class OptionArray {
public:
    explicit OptionArray(QObject *owner);
    void Add(QRadioButton *b); // in index order (the button's "index")
    QRadioButton *operator()(int index) const;
    int Count() const { return int(buttons_.size()); }
    int Selected() const;   // -1 when none
    void Select(int index); // Value = True; an index without button throws
    void OnClick(std::function<void(int index)> handler);

private:
    QButtonGroup *group_;
    std::vector<QRadioButton *> buttons_;
};

// Lists: ListIndex -1 = no selection.
int ListIndex(const QComboBox *c);
void SetListIndex(QComboBox *c, int index);          // outside -1..count-1 throws
void AddListItem(QComboBox *c, const QString &text); // keeps "no selection", raises nothing
void ClearList(QComboBox *c);                        // raises nothing
void OnClick(QComboBox *c, std::function<void()> handler);

// Scroll bars and sliders: Change when the value changes (in code, by the arrows, at the end
// of a drag), Scroll while the thumb is dragged.
void SetSliderValue(QAbstractSlider *s, int value); // outside the range throws
void OnChange(QAbstractSlider *s, std::function<void()> handler);
void OnScroll(QAbstractSlider *s, std::function<void()> handler);

// Labels and other widgets that only react to a click of the left button.
void OnWidgetClick(QWidget *w, std::function<void()> handler);
// A label shown as a link: underlined, blue, with the hand cursor.
void ShowAsLink(QLabel *label);

// A timer whose Enabled = True while it runs keeps its schedule.
class VbTimer : public QTimer {
public:
    explicit VbTimer(QObject *parent, const QString &name, int interval);
    bool Enabled() const { return isActive(); }
    void SetEnabled(bool on);
};

} // namespace fw::forms
