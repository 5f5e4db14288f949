#include "platform/script/operators.h"

#include "platform/script/dates.h"
#include "platform/script/host_object.h"
#include "platform/script/script_error.h"

#include <cmath>

namespace script {

namespace {

// Width of a numeric type in the widening order Byte < Integer < Long < Single < Double.
enum Rank { RByte = 1, RInteger, RLong, RSingle, RDouble };

int rankOf(const Value &v) {
    switch (v.type()) {
    case Type::Byte:
        return RByte;
    case Type::Empty:
    case Type::Boolean:
    case Type::Integer:
        return RInteger;
    case Type::Long:
        return RLong;
    case Type::Single:
        return RSingle;
    default:
        return RDouble; // Double, Date, numeric strings
    }
}

int resultRank(const Value &a, const Value &b) {
    const int ra = rankOf(a), rb = rankOf(b);
    if ((ra == RSingle && rb == RLong) || (ra == RLong && rb == RSingle)) return RDouble;
    return std::max(ra, rb);
}

Value fitWhole(std::int64_t n, int rank) {
    if (rank <= RByte && n >= 0 && n <= 255) return Value::fromByte(static_cast<int>(n));
    if (rank <= RInteger && n >= -32768 && n <= 32767) return Value::fromInt(static_cast<int>(n));
    if (n >= INT32_MIN && n <= INT32_MAX) return Value::fromLong(static_cast<std::int32_t>(n));
    return Value::fromDouble(static_cast<double>(n));
}

Value fitReal(double d, int rank) {
    if (!std::isfinite(d)) throwError(err::Overflow);
    if (rank == RSingle && std::fabs(d) <= 3.402823466e38) return Value::fromSingle(d);
    return Value::fromDouble(d);
}

Value concat(const Value &a, const Value &b) {
    if (a.isNull() && b.isNull()) return Value::null();
    const QString sa = a.toText(), sb = b.toText();
    if (sa.size() + sb.size() > kMaxStringLength) throwError(err::OutOfMemory);
    return Value(sa + sb);
}

// A number for arithmetic: Empty is 0, Booleans -1 and 0, texts must be numbers.
double real(const Value &v) {
    return v.toDouble();
}

Value arithmetic(BinOp op, Value a, Value b) {
    if (a.isNull() || b.isNull()) return Value::null();
    if (a.isObject()) a = a.resolved();
    if (b.isObject()) b = b.resolved();
    if (a.isNull() || b.isNull()) return Value::null();
    if (a.isArray() || b.isArray() || a.isMissing() || b.isMissing()) throwError(err::TypeMismatch);
    if (op == BinOp::Add) {
        if (a.isString() && b.isString()) {
            if (a.rawString().size() + b.rawString().size() > kMaxStringLength) throwError(err::OutOfMemory);
            return Value(a.rawString() + b.rawString());
        }
        if (a.isEmpty() && b.isEmpty()) return Value::fromInt(0);
        if (a.isEmpty()) return b;
        if (b.isEmpty()) return a;
    }
    const bool dateA = a.type() == Type::Date, dateB = b.type() == Type::Date;
    if ((dateA || dateB) && (op == BinOp::Add || op == BinOp::Sub)) {
        const double r = op == BinOp::Add ? real(a) + real(b) : real(a) - real(b);
        if (op == BinOp::Sub && dateA && dateB) return fitReal(r, RDouble);
        if (!dates::validSerial(r)) throwError(err::Overflow);
        return Value::fromDate(r);
    }
    const int rank = resultRank(a, b);
    if (rank <= RLong && (a.isIntegral() || a.isEmpty()) && (b.isIntegral() || b.isEmpty())) {
        const std::int64_t x = a.isEmpty() ? 0 : a.rawInt(), y = b.isEmpty() ? 0 : b.rawInt();
        switch (op) {
        case BinOp::Add:
            return fitWhole(x + y, rank);
        case BinOp::Sub:
            return fitWhole(x - y, rank);
        default:
            return fitWhole(x * y, rank);
        }
    }
    const double x = real(a), y = real(b);
    const int realRank = std::max(rank, static_cast<int>(RSingle));
    switch (op) {
    case BinOp::Add:
        return fitReal(x + y, realRank);
    case BinOp::Sub:
        return fitReal(x - y, realRank);
    default:
        return fitReal(x * y, realRank);
    }
}

Value divide(const Value &a, const Value &b) {
    if (a.isNull() || b.isNull()) return Value::null();
    const double x = a.toDouble(), y = b.toDouble();
    if (y == 0) throwError(x == 0 ? err::Overflow : err::DivisionByZero);
    return fitReal(x / y, RDouble);
}

// Rank of an operand of \, Mod and the logical operators: Integer at most for the narrow
// types, Long otherwise.
int integerRank(const Value &v) {
    switch (v.type()) {
    case Type::Byte:
        return RByte;
    case Type::Empty:
    case Type::Boolean:
    case Type::Integer:
        return RInteger;
    default:
        return RLong;
    }
}

Value integerDivision(BinOp op, const Value &a, const Value &b) {
    if (a.isNull() || b.isNull()) return Value::null();
    const std::int64_t x = a.toLong(), y = b.toLong();
    if (y == 0) throwError(err::DivisionByZero);
    const std::int64_t r = op == BinOp::IntDiv ? x / y : x % y;
    if (r < INT32_MIN || r > INT32_MAX) throwError(err::Overflow);
    return fitWhole(r, std::max(integerRank(a), integerRank(b)));
}

Value power(const Value &a, const Value &b) {
    if (a.isNull() || b.isNull()) return Value::null();
    const double r = std::pow(a.toDouble(), b.toDouble());
    if (std::isnan(r)) throwError(err::InvalidCall);
    if (std::isinf(r)) throwError(err::Overflow);
    return Value::fromDouble(r);
}

// The bits of a logical operand; texts "True" and "False" count as Booleans.
std::int32_t logicalBits(const Value &v, bool &isBoolean) {
    isBoolean = v.type() == Type::Boolean;
    if (v.isString()) {
        double d = 0;
        if (parseNumber(v.rawString(), d)) return Value::fromDouble(d).toLong();
        isBoolean = true;
        return v.toBool() ? -1 : 0;
    }
    return v.toLong();
}

Value logicalResult(std::int64_t bits, bool boolean, int rank) {
    if (boolean) return Value::fromBool(bits != 0);
    return fitWhole(rank == RLong   ? static_cast<std::int32_t>(bits)
                    : rank == RByte ? (bits & 0xFF)
                                    : static_cast<std::int16_t>(bits),
                    rank);
}

Value logical(BinOp op, Value a, Value b) {
    if (a.isObject()) a = a.resolved();
    if (b.isObject()) b = b.resolved();
    const bool nullA = a.isNull(), nullB = b.isNull();
    if (nullA && nullB) return Value::null();
    if (nullA || nullB) {
        const Value &other = nullA ? b : a;
        bool boolean = false;
        const std::int32_t x = logicalBits(other, boolean);
        const int rank = integerRank(other);
        switch (op) {
        case BinOp::And:
            return x == 0 ? logicalResult(0, boolean, rank) : Value::null();
        case BinOp::Or:
            return x == -1 ? logicalResult(-1, boolean, rank) : Value::null();
        case BinOp::Imp:
            if (nullA) return x == -1 ? logicalResult(-1, boolean, rank) : Value::null();
            return x == 0 ? logicalResult(-1, boolean, rank) : Value::null();
        default:
            return Value::null();
        }
    }
    bool boolA = false, boolB = false;
    const std::int32_t x = logicalBits(a, boolA), y = logicalBits(b, boolB);
    std::int32_t r = 0;
    switch (op) {
    case BinOp::And:
        r = x & y;
        break;
    case BinOp::Or:
        r = x | y;
        break;
    case BinOp::Xor:
        r = x ^ y;
        break;
    case BinOp::Eqv:
        r = ~(x ^ y);
        break;
    default:
        r = ~x | y;
        break;
    }
    return logicalResult(r, boolA && boolB, std::max(integerRank(a), integerRank(b)));
}

Value comparison(BinOp op, const Value &a, const Value &b) {
    bool isNull = false;
    const int c = compareValues(a, b, isNull);
    if (isNull) return Value::null();
    switch (op) {
    case BinOp::Eq:
        return Value::fromBool(c == 0);
    case BinOp::Ne:
        return Value::fromBool(c != 0);
    case BinOp::Lt:
        return Value::fromBool(c < 0);
    case BinOp::Gt:
        return Value::fromBool(c > 0);
    case BinOp::Le:
        return Value::fromBool(c <= 0);
    default:
        return Value::fromBool(c >= 0);
    }
}

int order(double x, double y) {
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

Value binaryOp(BinOp op, const Value &a, const Value &b) {
    switch (op) {
    case BinOp::Add:
    case BinOp::Sub:
    case BinOp::Mul:
        return arithmetic(op, a, b);
    case BinOp::Div:
        return divide(a, b);
    case BinOp::IntDiv:
    case BinOp::Mod:
        return integerDivision(op, a, b);
    case BinOp::Pow:
        return power(a, b);
    case BinOp::Concat:
        return concat(a, b);
    case BinOp::Eq:
    case BinOp::Ne:
    case BinOp::Lt:
    case BinOp::Gt:
    case BinOp::Le:
    case BinOp::Ge:
        return comparison(op, a, b);
    case BinOp::Is:
        return Value::fromBool(sameObject(a, b));
    default:
        return logical(op, a, b);
    }
}

Value negate(const Value &v) {
    switch (v.type()) {
    case Type::Null:
        return v;
    case Type::Empty:
        return Value::fromInt(0);
    case Type::Boolean:
    case Type::Byte:
    case Type::Integer:
        return fitWhole(-static_cast<std::int64_t>(v.rawInt()), RInteger);
    case Type::Long:
        return fitWhole(-static_cast<std::int64_t>(v.rawInt()), RLong);
    case Type::Single:
        return Value::fromSingle(-v.rawReal());
    case Type::Double:
        return Value::fromDouble(-v.rawReal());
    case Type::Date:
        return Value::fromDate(-v.rawReal());
    case Type::Object:
        return negate(v.resolved());
    default:
        return Value::fromDouble(-v.toDouble());
    }
}

Value logicalNot(const Value &v) {
    switch (v.type()) {
    case Type::Null:
        return v;
    case Type::Empty:
        return Value::fromInt(-1);
    case Type::Boolean:
        return Value::fromBool(v.rawInt() == 0);
    case Type::Byte:
        return Value::fromByte(~v.rawInt() & 0xFF);
    case Type::Integer:
        return Value::fromInt(~v.rawInt());
    case Type::Object:
        return logicalNot(v.resolved());
    default: {
        bool boolean = false;
        const std::int32_t bits = logicalBits(v, boolean);
        return boolean ? Value::fromBool(bits == 0) : Value::fromLong(~bits);
    }
    }
}

int compareValues(const Value &a0, const Value &b0, bool &isNull, bool textCompare) {
    isNull = false;
    const Value a = a0.isObject() ? a0.resolved() : a0;
    const Value b = b0.isObject() ? b0.resolved() : b0;
    if (a.isNull() || b.isNull()) {
        isNull = true;
        return 0;
    }
    if (a.isArray() || b.isArray() || a.isMissing() || b.isMissing()) throwError(err::TypeMismatch);
    if (a.isEmpty() && b.isEmpty()) return 0;
    const bool strA = a.isString() || (a.isEmpty() && b.isString());
    const bool strB = b.isString() || (b.isEmpty() && a.isString());
    if (strA && strB) {
        const int c =
            QString::compare(a.toText(), b.toText(), textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (strA) return 1; // every number sorts before every text
    if (strB) return -1;
    if (a.isIntegral() && b.isIntegral())
        return a.rawInt() < b.rawInt() ? -1 : a.rawInt() > b.rawInt() ? 1 : 0;
    return order(a.toDouble(), b.toDouble());
}

bool sameObject(const Value &a, const Value &b) {
    if (!a.isObject() || !b.isObject()) throwError(err::ObjectRequired);
    return a.object() == b.object();
}

bool isTrue(const Value &v) {
    if (v.isNull() || v.isEmpty()) return false;
    if (v.type() == Type::Boolean) return v.rawInt() != 0;
    return v.toBool();
}

} // namespace script
