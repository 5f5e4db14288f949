#pragma once
// The language of the web hosts' own boxes: the suite's language file the user chose for the
// recorder ([General] Language of the user INI), else the one of the system's language.
// Every box shows one language; a text missing from the file falls back to English.
#include <QString>
#include <QVariantList>

namespace webhost {

// Sets the language the boxes use, once at start.
void ChooseHostLanguage();

// The text of key from the language file with %1.. filled; english (filled the same way)
// when the file has no such text.
QString HostText(const QString &key, const QString &english, const QVariantList &params = {});

// The maker's web address, as the language file's home page gives it, reduced to its site
// ("https://host/"); empty when the file has none.
QString HomepageSite();

} // namespace webhost
