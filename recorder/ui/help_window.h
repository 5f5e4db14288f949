#pragma once
// Whether the help window is on the screen (false while there is none): waits "while the
// assistant is active" end when the user closes it, or at once when it never opened.
#include "framework/forms/form.h"
#include "framework/forms/form_registry.h"

namespace rec {

inline bool HelpWindowShown() {
    const fw::forms::Form *help = fw::forms::FormRegistry::Instance().Find(QStringLiteral("frmWizard"));
    return help && help->isVisible();
}

} // namespace rec
