// Conversions, arithmetic functions and the inspection functions (IsNumeric, TypeName...).
#include "platform/script/builtins.h"

#include "platform/script/dates.h"
#include "platform/script/engine.h"
#include "platform/script/numbers.h"
#include "platform/script/script_error.h"

#include <cmath>

namespace script {

namespace {

Value fnCStr(Engine &, Args &a) {
    return Value(a[0].toString());
}
Value fnCInt(Engine &, Args &a) {
    return Value::fromInt(a[0].toInteger());
}
Value fnCLng(Engine &, Args &a) {
    return Value::fromLong(a[0].toLong());
}
Value fnCDbl(Engine &, Args &a) {
    return Value::fromDouble(a[0].toDouble());
}
Value fnCBool(Engine &, Args &a) {
    return Value::fromBool(a[0].toBool());
}

Value fnCSng(Engine &, Args &a) {
    const double d = a[0].toDouble();
    if (std::fabs(d) > 3.402823466e38) throwError(err::Overflow);
    return Value::fromSingle(d);
}

Value fnCByte(Engine &, Args &a) {
    const double r = a[0].isIntegral() ? a[0].rawInt() : roundHalfEven(a[0].toDouble());
    if (!(r >= 0 && r <= 255)) throwError(err::Overflow);
    return Value::fromByte(static_cast<int>(r));
}

// A date argument: a Date, a number taken as its serial, or a text with a date in it.
double dateOf(const Value &v0) {
    const Value v = v0.resolved();
    if (v.isNull()) throwError(err::InvalidUseOfNull);
    if (v.isString()) {
        double serial = 0;
        if (dates::parse(v.rawString(), serial)) return serial;
        double d = 0;
        if (parseNumber(v.rawString(), d) && dates::validSerial(d)) return d;
        throwError(err::TypeMismatch);
    }
    const double d = v.toDouble();
    if (!dates::validSerial(d)) throwError(err::Overflow);
    return d;
}

Value fnCDate(Engine &, Args &a) {
    return Value::fromDate(dateOf(a[0]));
}

// Int, Fix and Round keep the type of a numeric argument; texts become Doubles.
Value sameType(const Value &v, double r) {
    switch (v.type()) {
    case Type::Byte:
        return Value::fromByte(static_cast<int>(r));
    case Type::Boolean:
    case Type::Empty:
    case Type::Integer:
        return Value::fromInt(static_cast<int>(r));
    case Type::Long:
        return Value::fromLong(static_cast<std::int32_t>(r));
    case Type::Single:
        return Value::fromSingle(r);
    case Type::Date:
        return Value::fromDate(r);
    default:
        return Value::fromDouble(r);
    }
}

Value fnInt(Engine &, Args &a) {
    if (a[0].isNull()) return Value::null();
    const Value v = a[0].resolved();
    return sameType(v, std::floor(v.toDouble()));
}

Value fnFix(Engine &, Args &a) {
    if (a[0].isNull()) return Value::null();
    const Value v = a[0].resolved();
    return sameType(v, std::trunc(v.toDouble()));
}

Value fnRound(Engine &, Args &a) {
    if (a[0].isNull()) return Value::null();
    const Value v = a[0].resolved();
    const int digits = given(a, 1) ? a[1].toLong() : 0;
    if (digits < 0) throwError(err::InvalidCall);
    if (v.isIntegral()) return v.type() == Type::Boolean ? Value::fromInt(v.rawInt()) : v;
    return sameType(v, roundDigits(v.toDouble(), digits));
}

Value fnAbs(Engine &, Args &a) {
    if (a[0].isNull()) return Value::null();
    const Value v = a[0].resolved();
    if (v.isIntegral() || v.isEmpty()) {
        const std::int64_t n = v.isEmpty() ? 0 : std::llabs(v.rawInt());
        if (v.type() == Type::Long || n > 32767) return Value::fromWhole(n);
        return sameType(v, static_cast<double>(n));
    }
    return sameType(v, std::fabs(v.toDouble()));
}

Value fnSgn(Engine &, Args &a) {
    const double d = a[0].toDouble();
    return Value::fromInt(d < 0 ? -1 : d > 0 ? 1 : 0);
}

Value real(double d) {
    if (std::isnan(d)) throwError(err::InvalidCall);
    if (std::isinf(d)) throwError(err::Overflow);
    return Value::fromDouble(d);
}

Value fnSqr(Engine &, Args &a) {
    const double d = a[0].toDouble();
    if (d < 0) throwError(err::InvalidCall);
    return real(std::sqrt(d));
}

Value fnExp(Engine &, Args &a) {
    return real(std::exp(a[0].toDouble()));
}

Value fnLog(Engine &, Args &a) {
    const double d = a[0].toDouble();
    if (d <= 0) throwError(err::InvalidCall);
    return real(std::log(d));
}

Value fnAtn(Engine &, Args &a) {
    return real(std::atan(a[0].toDouble()));
}
Value fnSin(Engine &, Args &a) {
    return real(std::sin(a[0].toDouble()));
}
Value fnCos(Engine &, Args &a) {
    return real(std::cos(a[0].toDouble()));
}
Value fnTan(Engine &, Args &a) {
    return real(std::tan(a[0].toDouble()));
}

Value fnRnd(Engine &e, Args &a) {
    const bool has = given(a, 0);
    return Value::fromSingle(e.nextRandom(has ? a[0].toDouble() : 1, has));
}

Value fnRandomize(Engine &e, Args &a) {
    const bool has = given(a, 0);
    e.randomize(has ? a[0].toDouble() : 0, has);
    return {};
}

Value fnIsNumeric(Engine &, Args &a) {
    Value v = a[0];
    if (v.isObject()) {
        if (!v.object() || v.object()->defaultMember().isEmpty()) return Value::fromBool(false);
        v = v.resolved();
    }
    if (v.isString()) {
        double d = 0;
        return Value::fromBool(parseNumber(v.rawString(), d));
    }
    return Value::fromBool(v.isEmpty() || (v.isNumber() && v.type() != Type::Date));
}

Value fnIsEmpty(Engine &, Args &a) {
    return Value::fromBool(a[0].isEmpty());
}
Value fnIsNull(Engine &, Args &a) {
    return Value::fromBool(a[0].isNull());
}
Value fnIsObject(Engine &, Args &a) {
    return Value::fromBool(a[0].isObject());
}
Value fnIsArray(Engine &, Args &a) {
    return Value::fromBool(a[0].isArray());
}

Value fnIsDate(Engine &, Args &a) {
    if (a[0].type() == Type::Date) return Value::fromBool(true);
    double serial = 0;
    return Value::fromBool(a[0].isString() && dates::parse(a[0].rawString(), serial));
}

Value fnTypeName(Engine &, Args &a) {
    return Value(typeName(a[0]));
}
Value fnVarType(Engine &, Args &a) {
    return Value::fromInt(varType(a[0]));
}

} // namespace

double dateArgument(const Value &v) {
    return dateOf(v);
}

void addConversionBuiltins(std::vector<Builtin> &t) {
    t.insert(t.end(), {
                          {"cstr", 1, 1, fnCStr},
                          {"cint", 1, 1, fnCInt},
                          {"clng", 1, 1, fnCLng},
                          {"cdbl", 1, 1, fnCDbl},
                          {"csng", 1, 1, fnCSng},
                          {"cbool", 1, 1, fnCBool},
                          {"cbyte", 1, 1, fnCByte},
                          {"cdate", 1, 1, fnCDate},
                          {"int", 1, 1, fnInt},
                          {"fix", 1, 1, fnFix},
                          {"round", 1, 2, fnRound},
                          {"abs", 1, 1, fnAbs},
                          {"sgn", 1, 1, fnSgn},
                          {"sqr", 1, 1, fnSqr},
                          {"exp", 1, 1, fnExp},
                          {"log", 1, 1, fnLog},
                          {"atn", 1, 1, fnAtn},
                          {"sin", 1, 1, fnSin},
                          {"cos", 1, 1, fnCos},
                          {"tan", 1, 1, fnTan},
                          {"rnd", 0, 1, fnRnd},
                          {"randomize", 0, 1, fnRandomize},
                          {"isnumeric", 1, 1, fnIsNumeric},
                          {"isempty", 1, 1, fnIsEmpty},
                          {"isnull", 1, 1, fnIsNull},
                          {"isobject", 1, 1, fnIsObject},
                          {"isarray", 1, 1, fnIsArray},
                          {"isdate", 1, 1, fnIsDate},
                          {"typename", 1, 1, fnTypeName},
                          {"vartype", 1, 1, fnVarType},
                      });
}

} // namespace script
