#pragma once
// Focus events with the classic meaning. Validate(Cancel) runs when the focus is about to
// leave a control for another control of the program that causes validation (dynamic
// property "causesValidation", true unless set false); Cancel keeps the focus in the
// control. LostFocus and GotFocus ignore focus changes between windows and to pop-ups.
#include <QWidget>

#include <functional>

namespace fw::forms {

void OnValidate(QWidget *w, std::function<void(bool &cancel)> handler);
void OnLostFocus(QWidget *w, std::function<void()> handler);
void OnGotFocus(QWidget *w, std::function<void()> handler);

// Runs the Validate handler of the control that has the focus, as leaving it would
// (a button that takes the focus, closing a form). True when it refused.
bool ValidateFocused();

} // namespace fw::forms
