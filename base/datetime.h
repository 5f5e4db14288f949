#pragma once
// Date serials (days since 1899-12-30, the time of day as the fraction) and the date
// patterns of Format ("yymmddhhnnss", "yyyymmdd": m after h means minutes).
#include <QDateTime>
#include <QString>

namespace vb {

double ToDateSerial(const QDateTime &local);
QDateTime FromDateSerial(double serial);
// Seconds since midnight, with fractions (the language's Timer).
double SecondsSinceMidnight(const QDateTime &local);

// Format(date, pattern) for the letters y m d h n s (counts give the digits: "yy" two-digit
// year, "yyyy" four; "m"/"mm" month, or minutes right after an h; "d"/"dd"; "h"/"hh";
// "n"/"nn"; "s"/"ss"). Other characters are copied.
QString FormatDate(const QDateTime &dt, const QString &pattern);

} // namespace vb
