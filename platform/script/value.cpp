#include "platform/script/value.h"

#include "platform/script/dates.h"
#include "platform/script/host_object.h"
#include "platform/script/numbers.h"
#include "platform/script/script_error.h"

#include <cmath>
#include <cstdio>

namespace script {

Value Value::fromArray(std::shared_ptr<Array> a) {
    Value v;
    v.type_ = Type::Array;
    new (&v.u_.arr) std::shared_ptr<Array>(std::move(a));
    return v;
}

Value &Value::assignCopy(const Value &o) {
    Value copy(o); // first: o may live inside what this value holds
    return assignMove(copy);
}

Value &Value::assignMove(Value &o) noexcept {
    if (this == &o) return *this;
    // o's contents are taken before this value lets go of its own, which may hold o.
    Value taken(std::move(o));
    if (ownsHeap()) release();
    type_ = taken.type_;
    takeFrom(taken);
    return *this;
}

const QString &Value::emptyText() {
    static const QString none;
    return none;
}

const std::shared_ptr<HostObject> &Value::noObject() {
    static const std::shared_ptr<HostObject> none;
    return none;
}

const std::shared_ptr<Array> &Value::noArray() {
    static const std::shared_ptr<Array> none;
    return none;
}

Value Value::fromWhole(std::int64_t n) {
    if (n >= -32768 && n <= 32767) return fromInt(static_cast<int>(n));
    if (n >= INT32_MIN && n <= INT32_MAX) return fromLong(static_cast<std::int32_t>(n));
    return fromDouble(static_cast<double>(n));
}

Array &Value::mutableArray() {
    if (u_.arr.use_count() > 1) u_.arr = std::make_shared<Array>(*u_.arr);
    return *u_.arr;
}

Value Value::resolved() const {
    Value v = *this;
    // A default member may give an object again (a collection's item() gives the
    // collection itself); a chain that does not end in a plain value is a type mismatch.
    for (int depth = 0; v.type_ == Type::Object; ++depth) {
        if (!v.u_.obj) throwError(err::ObjectNotSet);
        const QString member = v.u_.obj->defaultMember();
        if (member.isEmpty()) throwError(err::NoSuchMember);
        if (depth == 16) throwError(err::TypeMismatch);
        Args none;
        v = v.u_.obj->getProperty(member, none);
    }
    return v;
}

double Value::toDouble() const {
    switch (type_) {
    case Type::Empty:
        return 0;
    case Type::Null:
        throwError(err::InvalidUseOfNull);
    case Type::Boolean:
    case Type::Byte:
    case Type::Integer:
    case Type::Long:
        return u_.i;
    case Type::Single:
    case Type::Double:
    case Type::Date:
        return u_.d;
    case Type::String: {
        double d = 0;
        if (!parseNumber(u_.str, d)) throwError(err::TypeMismatch);
        return d;
    }
    case Type::Object:
        return resolved().toDouble();
    default:
        throwError(err::TypeMismatch);
    }
}

std::int32_t Value::toLong() const {
    if (isIntegral()) return u_.i;
    const double r = roundHalfEven(toDouble());
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throwError(err::Overflow);
    return static_cast<std::int32_t>(r);
}

std::int16_t Value::toInteger() const {
    const double r = isIntegral() ? u_.i : roundHalfEven(toDouble());
    if (!(r >= -32768.0 && r <= 32767.0)) throwError(err::Overflow);
    return static_cast<std::int16_t>(r);
}

bool Value::toBool() const {
    switch (type_) {
    case Type::Empty:
        return false;
    case Type::Null:
        throwError(err::InvalidUseOfNull);
    case Type::String: {
        if (u_.str.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (u_.str.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        double d = 0;
        if (!parseNumber(u_.str, d)) throwError(err::TypeMismatch);
        return d != 0;
    }
    case Type::Object:
        return resolved().toBool();
    default:
        if (isIntegral()) return u_.i != 0;
        if (isNumber()) return u_.d != 0;
        throwError(err::TypeMismatch);
    }
}

QString Value::toString() const {
    switch (type_) {
    case Type::Empty:
        return QString();
    case Type::Null:
        throwError(err::InvalidUseOfNull);
    case Type::Boolean:
        return u_.i ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Byte:
    case Type::Integer:
    case Type::Long:
        return QString::number(u_.i);
    case Type::Single:
        return formatReal(u_.d, 7);
    case Type::Double:
        return formatReal(u_.d, 15);
    case Type::Date:
        return dates::format(u_.d);
    case Type::String:
        return u_.str;
    case Type::Object:
        return resolved().toString();
    default:
        throwError(err::TypeMismatch);
    }
}

QString Value::toText() const {
    if (type_ == Type::Null || type_ == Type::Empty) return QString();
    return toString();
}

QString formatReal(double d, int digits) {
    if (d == 0) return QStringLiteral("0");
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, d);
    return QString::fromLatin1(buf);
}

// Digits of a hexadecimal or octal literal in a text; the value wraps as the language's
// literals do (&HFFFF is -1).
static bool parseRadix(const QString &t, qsizetype pos, int radix, double &out) {
    if (pos >= t.size()) return false;
    std::uint64_t n = 0;
    for (qsizetype i = pos; i < t.size(); ++i) {
        const QChar c = t.at(i).toLower();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        if (digit < 0 || digit >= radix) return false;
        n = n * radix + digit;
        if (n > 0xFFFFFFFFull) return false;
    }
    if (n <= 0xFFFF)
        out = static_cast<std::int16_t>(n);
    else
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
    return true;
}

bool parseNumber(const QString &text, double &out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    if (t.size() > 2 && t.at(0) == u'&') {
        const QChar k = t.at(1).toUpper();
        if (k == u'H') return parseRadix(t, 2, 16, out);
        if (k == u'O') return parseRadix(t, 2, 8, out);
    }
    // Sign, digits with at most one decimal point, an optional exponent.
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (t.at(i) == u'+' || t.at(i) == u'-') ++i;
    qsizetype digits = 0;
    while (i < n && t.at(i).isDigit()) ++i, ++digits;
    if (i < n && t.at(i) == u'.') {
        ++i;
        while (i < n && t.at(i).isDigit()) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (t.at(i) == u'e' || t.at(i) == u'E' || t.at(i) == u'd' || t.at(i) == u'D')) {
        ++i;
        if (i < n && (t.at(i) == u'+' || t.at(i) == u'-')) ++i;
        qsizetype exp = 0;
        while (i < n && t.at(i).isDigit()) ++i, ++exp;
        if (exp == 0) return false;
    }
    if (i != n) return false;
    QString c = t;
    c.replace(u'd', u'e').replace(u'D', u'e');
    bool ok = false;
    out = c.toDouble(&ok);
    return ok && std::isfinite(out);
}

QString typeName(const Value &v) {
    switch (v.type()) {
    case Type::Empty:
        return QStringLiteral("Empty");
    case Type::Null:
        return QStringLiteral("Null");
    case Type::Boolean:
        return QStringLiteral("Boolean");
    case Type::Byte:
        return QStringLiteral("Byte");
    case Type::Integer:
        return QStringLiteral("Integer");
    case Type::Long:
        return QStringLiteral("Long");
    case Type::Single:
        return QStringLiteral("Single");
    case Type::Double:
        return QStringLiteral("Double");
    case Type::Date:
        return QStringLiteral("Date");
    case Type::String:
        return QStringLiteral("String");
    case Type::Object:
        return v.object() ? v.object()->className() : QStringLiteral("Nothing");
    case Type::Array:
        return QStringLiteral("Variant()");
    case Type::Missing:
        return QStringLiteral("Error");
    }
    return {};
}

int varType(const Value &v) {
    switch (v.type()) {
    case Type::Empty:
        return 0;
    case Type::Null:
        return 1;
    case Type::Integer:
        return 2;
    case Type::Long:
        return 3;
    case Type::Single:
        return 4;
    case Type::Double:
        return 5;
    case Type::Date:
        return 7;
    case Type::String:
        return 8;
    case Type::Object:
        return 9;
    case Type::Missing:
        return 10;
    case Type::Boolean:
        return 11;
    case Type::Byte:
        return 17;
    case Type::Array:
        return 8192 + 12;
    }
    return 0;
}

// --- arrays ---

static std::size_t elementCount(const std::vector<std::int32_t> &upper) {
    std::size_t count = 1;
    for (const std::int32_t u : upper) {
        if (u < -1) throwError(err::SubscriptOutOfRange);
        count *= static_cast<std::size_t>(u) + 1;
        if (count > kMaxArrayElements) throwError(err::OutOfMemory);
    }
    return count;
}

std::shared_ptr<Array> Array::make(const std::vector<std::int32_t> &upperBounds, bool fixedSize) {
    auto a = std::make_shared<Array>();
    a->upper = upperBounds;
    a->fixed = fixedSize;
    a->data.resize(elementCount(upperBounds));
    return a;
}

std::shared_ptr<Array> Array::fromList(std::vector<Value> items) {
    auto a = std::make_shared<Array>();
    a->upper = {static_cast<std::int32_t>(items.size()) - 1};
    a->data = std::move(items);
    return a;
}

std::size_t Array::offset(const Args &index) const {
    if (index.size() != upper.size()) throwError(err::SubscriptOutOfRange);
    std::size_t off = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < index.size(); ++d) {
        const std::int32_t i = index[d].toLong();
        if (i < 0 || i > upper[d]) throwError(err::SubscriptOutOfRange);
        off += static_cast<std::size_t>(i) * stride;
        stride *= static_cast<std::size_t>(upper[d]) + 1;
    }
    return off;
}

std::size_t Array::offsetSlow(const Value &index) const {
    if (upper.size() != 1) throwError(err::SubscriptOutOfRange);
    const std::int32_t i = index.toLong();
    if (i < 0 || i > upper[0]) throwError(err::SubscriptOutOfRange);
    return static_cast<std::size_t>(i);
}

void Array::redim(const std::vector<std::int32_t> &upperBounds, bool preserve) {
    if (fixed) throwError(err::ArrayFixed);
    const std::size_t count = elementCount(upperBounds);
    if (!preserve || upper.empty()) { // nothing to keep in an array never dimensioned
        upper = upperBounds;
        data.assign(count, Value());
        return;
    }
    if (upperBounds.size() != upper.size()) throwError(err::SubscriptOutOfRange);
    for (std::size_t d = 0; d + 1 < upper.size(); ++d)
        if (upperBounds[d] != upper[d]) throwError(err::SubscriptOutOfRange);
    upper = upperBounds;
    data.resize(count);
}

} // namespace script
