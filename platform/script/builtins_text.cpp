// String functions: Len, Left, Mid, InStr, Replace, Split, Join and their kin.
#include "platform/script/builtins.h"

#include "platform/script/engine.h"
#include "platform/script/script_error.h"

#include <algorithm>
#include <cmath>

namespace script {

namespace {

Qt::CaseSensitivity cs(int mode) {
    return mode == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// A count or position argument: a whole number, Invalid procedure call when below min.
qsizetype countArg(const Args &args, std::size_t i, qsizetype min) {
    const std::int32_t n = args[i].toLong();
    if (n < min) throwError(err::InvalidCall);
    return n;
}

QString trimBlanks(const QString &s, bool left, bool right) {
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && s.at(b) == u' ') ++b;
    if (right)
        while (e > b && s.at(e - 1) == u' ') --e;
    return s.mid(b, e - b);
}

// The built-ins' long work counts toward the limits of the call (Engine::work). Elements
// weigh as much as a few characters.
constexpr qint64 kElementWork = 16;

Value fnLen(Engine &, Args &a) {
    if (a[0].isNull()) return Value::null();
    return Value::fromLong(static_cast<std::int32_t>(a[0].toText().size()));
}

Value fnLeft(Engine &e, Args &a) {
    if (a[0].isNull()) return Value::null();
    const QString s = a[0].toText().left(countArg(a, 1, 0));
    e.work(s.size());
    return Value(s);
}

Value fnRight(Engine &e, Args &a) {
    if (a[0].isNull()) return Value::null();
    const QString s = a[0].toText().right(countArg(a, 1, 0));
    e.work(s.size());
    return Value(s);
}

Value fnMid(Engine &e, Args &a) {
    if (a[0].isNull()) return Value::null();
    const QString s = a[0].toText();
    const qsizetype start = countArg(a, 1, 1);
    const qsizetype len = given(a, 2) ? countArg(a, 2, 0) : s.size();
    const QString part = s.mid(start - 1, len);
    e.work(part.size());
    return Value(part);
}

Value fnInStr(Engine &e, Args &a) {
    // InStr([start, ]string1, string2[, compare])
    qsizetype start = 1;
    std::size_t i = 0;
    if (a.size() >= 3) {
        if (a[0].isNull()) throwError(err::InvalidUseOfNull);
        start = countArg(a, 0, 1);
        i = 1;
    }
    if (a[i].isNull() || a[i + 1].isNull()) return Value::null();
    const QString s = a[i].toText(), find = a[i + 1].toText();
    const int mode = compareModeArg(a, i + 2);
    if (s.isEmpty() || start > s.size()) return Value::fromLong(0);
    if (find.isEmpty()) return Value::fromLong(static_cast<std::int32_t>(start));
    const qsizetype hit = s.indexOf(find, start - 1, cs(mode));
    e.work((hit < 0 ? s.size() : hit) - (start - 1));
    return Value::fromLong(static_cast<std::int32_t>(hit + 1));
}

Value fnInStrRev(Engine &e, Args &a) {
    if (a[0].isNull() || a[1].isNull()) return Value::null();
    const QString s = a[0].toText(), find = a[1].toText();
    qsizetype start = given(a, 2) ? a[2].toLong() : -1;
    if (start == 0 || start < -1) throwError(err::InvalidCall);
    const int mode = compareModeArg(a, 3);
    if (start == -1) start = s.size();
    if (start > s.size()) return Value::fromLong(0);
    if (find.isEmpty()) return Value::fromLong(static_cast<std::int32_t>(start));
    const qsizetype from = start - find.size();
    if (from < 0) return Value::fromLong(0);
    const qsizetype hit = s.lastIndexOf(find, from, cs(mode));
    e.work(from - std::max<qsizetype>(hit, 0));
    return Value::fromLong(static_cast<std::int32_t>(hit + 1));
}

Value fnReplace(Engine &e, Args &a) {
    const QString s = textArg(a, 0), find = textArg(a, 1), with = textArg(a, 2);
    const qsizetype start = given(a, 3) ? countArg(a, 3, 1) : 1;
    qsizetype count = given(a, 4) ? a[4].toLong() : -1;
    if (count < -1) throwError(err::InvalidCall);
    const int mode = compareModeArg(a, 5);
    const QString rest = s.mid(start - 1);
    if (find.isEmpty() || count == 0) return Value(rest);
    QString out;
    qsizetype pos = 0;
    while (count != 0) {
        const qsizetype hit = rest.indexOf(find, pos, cs(mode));
        if (hit < 0) break;
        if (out.size() + (hit - pos) + with.size() > kMaxStringLength) throwError(err::OutOfMemory);
        out += QStringView(rest).mid(pos, hit - pos);
        out += with;
        e.work(hit - pos + with.size() + find.size());
        pos = hit + find.size();
        if (count > 0) --count;
    }
    e.work(rest.size() - pos);
    if (out.size() + (rest.size() - pos) > kMaxStringLength) throwError(err::OutOfMemory);
    out += QStringView(rest).mid(pos);
    return Value(out);
}

Value fnSplit(Engine &e, Args &a) {
    const QString s = textArg(a, 0);
    const QString delim = given(a, 1) ? textArg(a, 1) : QStringLiteral(" ");
    qsizetype count = given(a, 2) ? a[2].toLong() : -1;
    if (count < -1) throwError(err::InvalidCall);
    const int mode = compareModeArg(a, 3);
    std::vector<Value> parts;
    if (!s.isEmpty() && count != 0) {
        if (delim.isEmpty()) {
            parts.emplace_back(s);
        } else {
            qsizetype pos = 0;
            while (count < 0 || static_cast<qsizetype>(parts.size()) < count - 1) {
                const qsizetype hit = s.indexOf(delim, pos, cs(mode));
                if (hit < 0) break;
                if (parts.size() + 1 >= kMaxArrayElements) throwError(err::OutOfMemory);
                parts.emplace_back(s.mid(pos, hit - pos));
                e.work(hit - pos + delim.size() + kElementWork);
                pos = hit + delim.size();
            }
            parts.emplace_back(s.mid(pos));
        }
    }
    return Value::fromArray(Array::fromList(std::move(parts)));
}

Value fnJoin(Engine &e, Args &a) {
    if (!a[0].isArray() || a[0].array()->upper.size() > 1) throwError(err::TypeMismatch);
    const QString delim = given(a, 1) ? textArg(a, 1) : QStringLiteral(" ");
    QString out;
    bool first = true;
    for (const Value &v : a[0].array()->data) {
        const QString text = v.toText();
        const qsizetype add = (first ? 0 : delim.size()) + text.size();
        if (out.size() + add > kMaxStringLength) throwError(err::OutOfMemory);
        if (!first) out += delim;
        first = false;
        out += text;
        e.work(add + kElementWork);
    }
    return Value(out);
}

Value fnUCase(Engine &e, Args &a) {
    if (a[0].isNull()) return Value::null();
    e.work(a[0].toText().size());
    return Value(a[0].toText().toUpper());
}
Value fnLCase(Engine &e, Args &a) {
    if (a[0].isNull()) return Value::null();
    e.work(a[0].toText().size());
    return Value(a[0].toText().toLower());
}
Value fnTrim(Engine &, Args &a) {
    return a[0].isNull() ? Value::null() : Value(trimBlanks(a[0].toText(), true, true));
}
Value fnLTrim(Engine &, Args &a) {
    return a[0].isNull() ? Value::null() : Value(trimBlanks(a[0].toText(), true, false));
}
Value fnRTrim(Engine &, Args &a) {
    return a[0].isNull() ? Value::null() : Value(trimBlanks(a[0].toText(), false, true));
}

Value repeated(Engine &e, qsizetype n, QChar c) {
    if (n > kMaxStringLength) throwError(err::OutOfMemory);
    e.work(n);
    return Value(QString(n, c));
}

Value fnSpace(Engine &e, Args &a) {
    return repeated(e, countArg(a, 0, 0), u' ');
}

Value fnString(Engine &e, Args &a) {
    if (a[0].isNull() || a[1].isNull()) return Value::null();
    const qsizetype n = countArg(a, 0, 0);
    QChar c;
    if (a[1].isString()) {
        if (a[1].rawString().isEmpty()) throwError(err::InvalidCall);
        c = a[1].rawString().at(0);
    } else {
        c = charOfByte(a[1].toLong() & 0xFF);
    }
    return repeated(e, n, c);
}

Value fnStrComp(Engine &, Args &a) {
    if (a[0].isNull() || a[1].isNull()) return Value::null();
    const int c = QString::compare(a[0].toText(), a[1].toText(), cs(compareModeArg(a, 2)));
    return Value::fromInt(c < 0 ? -1 : c > 0 ? 1 : 0);
}

Value fnStrReverse(Engine &e, Args &a) {
    QString s = textArg(a, 0);
    e.work(s.size());
    std::reverse(s.begin(), s.end());
    return Value(s);
}

Value fnChr(Engine &, Args &a) {
    const std::int32_t n = a[0].toLong();
    if (n < 0 || n > 255) throwError(err::InvalidCall);
    return Value(QString(charOfByte(n)));
}

Value fnChrW(Engine &, Args &a) {
    const std::int32_t n = a[0].toLong();
    if (n < -32768 || n > 65535) throwError(err::InvalidCall);
    return Value(QString(QChar(static_cast<char16_t>(n & 0xFFFF))));
}

QChar firstChar(const Args &a) {
    const QString s = textArg(a, 0);
    if (s.isEmpty()) throwError(err::InvalidCall);
    return s.at(0);
}

Value fnAsc(Engine &, Args &a) {
    return Value::fromInt(byteOfChar(firstChar(a)));
}
Value fnAscW(Engine &, Args &a) {
    return Value::fromInt(static_cast<std::int16_t>(firstChar(a).unicode()));
}

// Hex and Oct: negative Integers as 16 bits, other negatives as 32 bits.
Value radixText(const Args &a, int base) {
    if (a[0].isNull()) return Value::null();
    const Value v = a[0].resolved();
    const std::int32_t n = v.toLong();
    const bool narrow =
        v.type() == Type::Integer || v.type() == Type::Byte || v.type() == Type::Boolean || v.isEmpty();
    const std::uint32_t bits = narrow ? static_cast<std::uint16_t>(n) : static_cast<std::uint32_t>(n);
    return Value(QString::number(bits, base).toUpper());
}

Value fnHex(Engine &, Args &a) {
    return radixText(a, 16);
}
Value fnOct(Engine &, Args &a) {
    return radixText(a, 8);
}

// FormatNumber(value[, digits[, leading digit[, parentheses[, grouping]]]]); tristate
// arguments: -1 yes, 0 no, -2 the default.
Value fnFormatNumber(Engine &, Args &a) {
    if (a[0].isNull()) throwError(err::InvalidUseOfNull);
    const double d = a[0].toDouble();
    int digits = given(a, 1) ? a[1].toLong() : -1;
    if (digits == -1) digits = 2;
    if (digits < 0 || digits > 99) throwError(err::InvalidCall);
    const auto tri = [&](std::size_t i, bool def) {
        if (!given(a, i)) return def;
        const int t = a[i].toLong();
        return t == -2 ? def : t != 0;
    };
    const bool leading = tri(2, true), parens = tri(3, false), group = tri(4, true);
    QString text = QString::number(std::fabs(d), 'f', digits);
    const qsizetype dot = text.indexOf(u'.');
    QString whole = dot < 0 ? text : text.left(dot);
    const QString frac = dot < 0 ? QString() : text.mid(dot);
    if (group)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
    if (!leading && whole == QLatin1String("0") && !frac.isEmpty()) whole.clear();
    text = whole + frac;
    bool negative = d < 0;
    if (negative) {
        bool allZero = true;
        for (const QChar c : text)
            if (c.isDigit() && c != u'0') allZero = false;
        negative = !allZero;
    }
    if (negative) text = parens ? u'(' + text + u')' : u'-' + text;
    return Value(text);
}

} // namespace

void addTextBuiltins(std::vector<Builtin> &t) {
    t.insert(t.end(), {
                          {"len", 1, 1, fnLen},
                          {"left", 2, 2, fnLeft},
                          {"right", 2, 2, fnRight},
                          {"mid", 2, 3, fnMid},
                          {"instr", 2, 4, fnInStr},
                          {"instrrev", 2, 4, fnInStrRev},
                          {"replace", 3, 6, fnReplace},
                          {"split", 1, 4, fnSplit},
                          {"join", 1, 2, fnJoin},
                          {"ucase", 1, 1, fnUCase},
                          {"lcase", 1, 1, fnLCase},
                          {"trim", 1, 1, fnTrim},
                          {"ltrim", 1, 1, fnLTrim},
                          {"rtrim", 1, 1, fnRTrim},
                          {"space", 1, 1, fnSpace},
                          {"string", 2, 2, fnString},
                          {"strcomp", 2, 3, fnStrComp},
                          {"strreverse", 1, 1, fnStrReverse},
                          {"chr", 1, 1, fnChr},
                          {"chrw", 1, 1, fnChrW},
                          {"asc", 1, 1, fnAsc},
                          {"ascw", 1, 1, fnAscW},
                          {"hex", 1, 1, fnHex},
                          {"oct", 1, 1, fnOct},
                          {"formatnumber", 1, 5, fnFormatNumber},
                      });
}

} // namespace script
