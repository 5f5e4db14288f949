#pragma once
// The user's short date with the month names of the chosen language: the order and digits
// follow the locale, the words come from the language file ("month1".."month12" short,
// "monthname1".."monthname12" full), so a German interface never shows an English month.
#include <QDate>
#include <QString>

namespace fw {

QString ShortDateInLanguage(const QDate &d);
// Reads a text written by ShortDateInLanguage back (also one with the locale's own month
// names); an invalid date when it holds none.
QDate ReadShortDateInLanguage(const QString &text);

} // namespace fw
