#pragma once
// A value turned into text the way the suite's texts show it: numbers in decimal without a
// leading blank, True/False, dates and times in the user's formats, an empty value as "".
#include <QString>
#include <QVariant>

namespace fw {

// False (and "") for a value that has no text form, such as a null pointer value.
bool VariantText(const QVariant &v, QString *text);

} // namespace fw
