#pragma once
// Date serials (days since 1899-12-30, the time of day as the fraction) and the date
// patterns of Format ("yymmddhhnnss", "yyyymmdd": m after h means minutes).
#include <QDateTime>
#include <QString>

namespace vb {

// The serial of the date and time as they stand (a serial carries no time zone).
double ToDateSerial(const QDateTime &local);
// The local date and time of a serial, to the millisecond; outside the years 100 to 9999
// (or NaN) throws OverflowError.
QDateTime FromDateSerial(double serial);
// Seconds since midnight, with fractions (the language's Timer).
double SecondsSinceMidnight(const QDateTime &local);

// Format(date, pattern) for the letters y m d h n s (counts give the digits: "yy" two-digit
// year, "yyyy" four; "m"/"mm" month, or minutes right after an h; "d"/"dd"; "h"/"hh";
// "n"/"nn"; "s"/"ss"). An "m" right before an s also means minutes; "y" alone is the day of the
// year, "mmm"/"mmmm" and "ddd"/"dddd" the user's month and day names. A backslash copies the
// next character, double quotes the text between them; other characters are copied.
QString FormatDate(const QDateTime &dt, const QString &pattern);

} // namespace vb
