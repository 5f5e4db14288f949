#pragma once
// Number conversions with the language's rules: "\" toward zero, halves to even,
// Val's leading-number scan, locale-aware IsNumeric/CDbl/CStr and Str's leading blank.
#include <QLocale>
#include <QString>
#include <cstdint>

namespace vb {

// Which locale a conversion uses: the user's (QLocale::system()) or US English (1033).
enum class NumLocale { User, Us };

// a \ b: integer division truncating toward zero. Throws DivisionByZeroError.
std::int64_t IntDiv(std::int64_t a, std::int64_t b);
// a Mod b: remainder with the sign of a. Throws DivisionByZeroError.
std::int64_t Mod(std::int64_t a, std::int64_t b);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double x);
// 16-bit Integer and 32-bit Long conversions; out of range (or NaN) throws OverflowError.
std::int16_t CInt(double x);
std::int32_t CLng(double x);

// Val: the leading number of the text, locale-free ("." decimal point), blanks, tabs and
// line feeds skipped anywhere in the number, "&H"/"&O" prefixes ("&HFFFF" = -1: up to 16 bits
// is an Integer, up to 32 a Long); 0 when there is none. A value beyond the range of a Double
// or a radix value beyond 32 bits throws OverflowError.
double Val(const QString &text);

// IsNumeric: the text (blanks around it allowed) is a number in the locale: sign, group
// and decimal separators, exponent, "&H"/"&O". An empty text is not numeric,
// nor is one whose value overflows a Double.
bool IsNumeric(const QString &text, NumLocale loc = NumLocale::User);
// CDbl of a text; a text that is not numeric throws TypeMismatchError, one too large for a
// Double OverflowError.
double CDbl(const QString &text, NumLocale loc = NumLocale::User);
// CStr of a number: shortest decimal text (up to 15 significant digits), no leading blank,
// the locale's decimal separator, exponent form "1E+20" for large or small values.
QString CStr(double x, NumLocale loc = NumLocale::User);
// Str: like CStr in locale 1033, with a leading blank for numbers >= 0 and no zero before
// the point (" .5", "-.5").
QString Str(double x);

// The same three in any given locale (for callers that hold one, and for tests).
bool IsNumeric(const QString &text, const QLocale &locale);
double CDbl(const QString &text, const QLocale &locale);
QString CStr(double x, const QLocale &locale);

} // namespace vb
