#pragma once
// Qt's own texts (the buttons of its message boxes, its file dialogs, the context menus of
// text boxes and web pages) in the suite's language: Qt's translation catalogues of that
// language, installed for the whole program.
#include <QString>

namespace fw {

// Installs Qt's catalogues for code ("de"), replacing those installed before; "" or "en"
// leaves Qt's English. Runs on the program's main thread (queued there when called elsewhere).
void LoadQtTranslation(const QString &code);

// Where Qt's catalogues are (Debian: package qt6-translations-l10n).
QString QtTranslationFolder();

} // namespace fw
