#pragma once
// Applies the language file to a window: the window, each control keyed by its
// "whatsThisHelpID" (windows and menu items by "helpContextID") gets the key's tool tip
// (also when empty) and, when there is one, its caption (a text box's text); tab-strip tabs
// are keyed by their tool tip, combo-box items by their text. Nothing while no language is
// chosen.
class QWidget;

namespace fw::forms {

void LocalizeControls(QWidget *caller);

// Installs the duplicate-key message box of language files (done once by the programs).
void InstallLanguageFileReport();

} // namespace fw::forms
