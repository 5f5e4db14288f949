#include "base/convert.h"

#include "base/errors.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>

namespace vb {
namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int radixDigit(QChar c, int radix) {
    int d = -1;
    if (isDigit(c))
        d = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        d = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        d = c.unicode() - u'A' + 10;
    return d < radix ? d : -1;
}

int radixOf(QChar c) {
    if (c == u'h' || c == u'H') return 16;
    if (c == u'o' || c == u'O') return 8;
    return 0;
}

// "&H"/"&O" values are Integer when they fit in 16 bits and Long when they fit in 32,
// so "&HFFFF" is -1 just as "&HFFFFFFFF" is.
double radixValue(std::uint64_t v) {
    if (v <= 0xFFFF) return double(std::int16_t(std::uint16_t(v)));
    if (v <= 0xFFFFFFFF) return double(std::int32_t(std::uint32_t(v)));
    throw OverflowError();
}

// Builds the C-locale text of a number from its parts and reads it.
double readNumber(bool negative, const QString &intDigits, const QString &fracDigits,
                  const QString &exponent) {
    QString s = negative ? QStringLiteral("-") : QString();
    s += intDigits.isEmpty() ? QStringLiteral("0") : intDigits;
    if (!fracDigits.isEmpty()) s += u'.' + fracDigits;
    if (!exponent.isEmpty()) s += u'e' + exponent;
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(v)) throw OverflowError();
    return v;
}

bool isValBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

QLocale localeOf(NumLocale loc) {
    return loc == NumLocale::Us ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale::system();
}

bool isSpaceLike(const QString &s) {
    return s == QStringLiteral(" ") || s == QString(QChar(0x00A0)) || s == QString(QChar(0x202F)) ||
           s == QString(QChar(0x2009));
}

enum class Parse { Ok, NotNumeric, Overflow };

// Reads a whole text as a number in the locale; the value goes to *out.
Parse parseLocaleNumber(const QString &text, const QLocale &l, double *out) {
    const QString dec = l.decimalPoint();
    const QString grp = l.groupSeparator();
    const bool grpIsSpace = isSpaceLike(grp);
    const QString neg = l.negativeSign();
    const QString pos = l.positiveSign();

    const QString s = text.trimmed();
    if (s.isEmpty()) return Parse::NotNumeric;
    const int n = int(s.size());
    int i = 0;
    auto at = [&](const QString &tok) { return !tok.isEmpty() && QStringView(s).mid(i).startsWith(tok); };

    try {
        if (s[0] == u'&') {
            const int radix = n > 1 ? radixOf(s[1]) : 0;
            if (radix == 0 || n == 2) return Parse::NotNumeric;
            std::uint64_t v = 0;
            for (i = 2; i < n; ++i) {
                const int d = radixDigit(s[i], radix);
                if (d < 0) return Parse::NotNumeric;
                v = v * std::uint64_t(radix) + std::uint64_t(d);
                if (v > 0xFFFFFFFFull) return Parse::Overflow;
            }
            *out = radixValue(v);
            return Parse::Ok;
        }

        bool negative = false;
        if (s[i] == u'-' || s[i] == u'+') {
            negative = s[i] == u'-';
            ++i;
        } else if (at(neg)) {
            negative = true;
            i += int(neg.size());
        } else if (at(pos)) {
            i += int(pos.size());
        }

        QString intDigits, fracDigits, exponent;
        while (i < n) {
            if (isDigit(s[i])) {
                intDigits += s[i++];
            } else if (!intDigits.isEmpty() && (at(grp) || (grpIsSpace && s[i] == u' '))) {
                i += at(grp) ? int(grp.size()) : 1;
            } else {
                break;
            }
        }
        if (at(dec)) {
            i += int(dec.size());
            while (i < n && isDigit(s[i])) fracDigits += s[i++];
        }
        if (intDigits.isEmpty() && fracDigits.isEmpty()) return Parse::NotNumeric;
        if (i < n && QStringLiteral("eEdD").contains(s[i])) {
            ++i;
            if (i < n && (s[i] == u'-' || s[i] == u'+')) exponent += s[i++];
            const int digitsStart = i;
            while (i < n && isDigit(s[i])) exponent += s[i++];
            if (i == digitsStart) return Parse::NotNumeric;
        }
        if (i != n) return Parse::NotNumeric;
        *out = readNumber(negative, intDigits, fracDigits, exponent);
        return Parse::Ok;
    } catch (const OverflowError &) {
        return Parse::Overflow;
    }
}

// The general form with 15 significant digits: fixed for exponents -5..14, else "1E+20".
QString generalText(double x) {
    if (x == 0) return QStringLiteral("0");
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
    QString s = QString::fromLatin1(buf, res.ptr - buf);
    return s.replace(u'e', u'E');
}

} // namespace

std::int64_t IntDiv(std::int64_t a, std::int64_t b) {
    if (b == 0) throw DivisionByZeroError();
    if (b == -1 && a == std::numeric_limits<std::int64_t>::min()) throw OverflowError();
    return a / b;
}

std::int64_t Mod(std::int64_t a, std::int64_t b) {
    if (b == 0) throw DivisionByZeroError();
    if (b == -1) return 0;
    return a % b;
}

double RoundHalfEven(double x) {
    if (!std::isfinite(x)) return x;
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff < 0.5) return f;
    if (diff > 0.5) return f + 1;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

std::int16_t CInt(double x) {
    const double r = RoundHalfEven(x);
    if (!(r >= -32768.0 && r <= 32767.0)) throw OverflowError();
    return std::int16_t(r);
}

std::int32_t CLng(double x) {
    const double r = RoundHalfEven(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw OverflowError();
    return std::int32_t(r);
}

double Val(const QString &text) {
    const int n = int(text.size());
    int i = 0;
    auto skipBlanks = [&] {
        while (i < n && isValBlank(text[i])) ++i;
    };
    skipBlanks();
    if (i < n && text[i] == u'&') {
        ++i;
        skipBlanks();
        const int radix = i < n ? radixOf(text[i]) : 0;
        if (radix == 0) return 0;
        ++i;
        std::uint64_t v = 0;
        for (; i < n; ++i) {
            if (isValBlank(text[i])) continue;
            const int d = radixDigit(text[i], radix);
            if (d < 0) break;
            v = v * std::uint64_t(radix) + std::uint64_t(d);
            if (v > 0xFFFFFFFFull) throw OverflowError();
        }
        return radixValue(v);
    }

    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    QString intDigits, fracDigits, exponent;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isValBlank(c)) continue;
        if (isDigit(c))
            (seenPoint ? fracDigits : intDigits) += c;
        else if (c == u'.' && !seenPoint)
            seenPoint = true;
        else
            break;
    }
    if (intDigits.isEmpty() && fracDigits.isEmpty()) return 0;
    if (i < n && QStringLiteral("eEdD").contains(text[i])) {
        ++i;
        skipBlanks();
        QString exp;
        if (i < n && (text[i] == u'-' || text[i] == u'+')) exp += text[i++];
        bool digits = false;
        for (; i < n; ++i) {
            if (isValBlank(text[i])) continue;
            if (!isDigit(text[i])) break;
            exp += text[i];
            digits = true;
        }
        if (digits) exponent = exp;
    }
    return readNumber(negative, intDigits, fracDigits, exponent);
}

bool IsNumeric(const QString &text, NumLocale loc) {
    return IsNumeric(text, localeOf(loc));
}
double CDbl(const QString &text, NumLocale loc) {
    return CDbl(text, localeOf(loc));
}
QString CStr(double x, NumLocale loc) {
    return CStr(x, localeOf(loc));
}

bool IsNumeric(const QString &text, const QLocale &locale) {
    double v = 0;
    return parseLocaleNumber(text, locale, &v) == Parse::Ok;
}

double CDbl(const QString &text, const QLocale &locale) {
    double v = 0;
    switch (parseLocaleNumber(text, locale, &v)) {
    case Parse::Ok:
        return v;
    case Parse::Overflow:
        throw OverflowError();
    case Parse::NotNumeric:
        break;
    }
    throw TypeMismatchError();
}

QString CStr(double x, const QLocale &locale) {
    QString s = generalText(x);
    const QString dec = locale.decimalPoint();
    if (dec != QStringLiteral(".")) s.replace(u'.', dec);
    return s;
}

QString Str(double x) {
    QString s = generalText(x);
    // Str drops the zero before the point: " .5", "-.5".
    if (s.startsWith(QStringLiteral("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QStringLiteral("-0.")))
        s.remove(1, 1);
    return x >= 0 ? u' ' + s : s;
}

} // namespace vb
