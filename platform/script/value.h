#pragma once
// The script variant: a small tagged value. Strings are QString, objects and arrays are
// shared; an object goes away when the last value that holds it does.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace script {

class HostObject;
struct Array;

enum class Type : std::uint8_t {
    Empty,
    Null,
    Boolean,
    Byte,
    Integer,
    Long,
    Single,
    Double,
    Date,
    String,
    Object, // a host object, or Nothing
    Array,
    Missing, // an argument left out of a call ("f 1, , 3")
};

class Value {
public:
    Value() = default;
    Value(const QString &s) : type_(Type::String), str_(s) {} // NOLINT: texts convert freely
    Value(std::shared_ptr<HostObject> obj) : type_(Type::Object), obj_(std::move(obj)) {} // NOLINT

    static Value null() { return Value(Type::Null); }
    static Value missing() { return Value(Type::Missing); }
    static Value nothing() { return Value(Type::Object); }
    static Value fromBool(bool b) {
        Value v(Type::Boolean);
        v.num_.i = b ? -1 : 0;
        return v;
    }
    static Value fromByte(int b) { return fromIntegral(Type::Byte, b & 0xFF); }
    static Value fromInt(int i) { return fromIntegral(Type::Integer, static_cast<std::int16_t>(i)); }
    static Value fromLong(std::int32_t i) { return fromIntegral(Type::Long, i); }
    static Value fromDouble(double d) { return fromReal(Type::Double, d); }
    static Value fromSingle(double d) { return fromReal(Type::Single, static_cast<float>(d)); }
    // A date as its serial: days since 30 December 1899, the time of day as the fraction.
    static Value fromDate(double serial) { return fromReal(Type::Date, serial); }
    static Value fromArray(std::shared_ptr<Array> a);
    // The smallest of Integer, Long and Double that holds n.
    static Value fromWhole(std::int64_t n);

    Type type() const { return type_; }
    bool isEmpty() const { return type_ == Type::Empty; }
    bool isNull() const { return type_ == Type::Null; }
    bool isMissing() const { return type_ == Type::Missing; }
    bool isString() const { return type_ == Type::String; }
    bool isObject() const { return type_ == Type::Object; }
    bool isNothing() const { return type_ == Type::Object && !obj_; }
    bool isArray() const { return type_ == Type::Array; }
    // Boolean, Byte, Integer, Long, Single, Double or Date.
    bool isNumber() const { return type_ >= Type::Boolean && type_ <= Type::Date; }
    bool isIntegral() const { return type_ >= Type::Boolean && type_ <= Type::Long; }

    // Raw contents, valid only for the matching type.
    std::int32_t rawInt() const { return num_.i; }
    double rawReal() const { return num_.d; }
    const QString &rawString() const { return str_; }
    const std::shared_ptr<HostObject> &object() const { return obj_; }
    const std::shared_ptr<Array> &array() const { return arr_; }
    // Appends to a String in place (the text grows without being copied when unshared).
    void appendText(const QString &tail) { str_ += tail; }
    // The array for writing: copied first when another value shares it (arrays are values).
    Array &mutableArray();

    // Conversions with the language's rules; they throw ScriptError (Type mismatch,
    // Overflow, Invalid use of Null). An object converts through its default member.
    double toDouble() const;
    std::int32_t toLong() const;    // halves to even, Overflow outside 32 bits
    std::int16_t toInteger() const; // halves to even, Overflow outside 16 bits
    bool toBool() const;
    QString toString() const; // CStr; Null is an error
    // The text of a value in "&" and where Null and Empty read as "".
    QString toText() const;

    // The value itself, or for an object its default member's value.
    Value resolved() const;

private:
    explicit Value(Type t) : type_(t) {}
    static Value fromIntegral(Type t, std::int32_t i) {
        Value v(t);
        v.num_.i = i;
        return v;
    }
    static Value fromReal(Type t, double d) {
        Value v(t);
        v.num_.d = d;
        return v;
    }

    Type type_ = Type::Empty;
    union {
        std::int32_t i;
        double d;
    } num_{};
    QString str_;
    std::shared_ptr<HostObject> obj_;
    std::shared_ptr<Array> arr_;
};

using Args = std::vector<Value>;

// An array of one or more dimensions, lower bounds 0, stored with the first index varying
// fastest so that ReDim Preserve of the last dimension keeps every element in place.
struct Array {
    std::vector<std::int32_t> upper; // upper bound per dimension (-1 for an empty one)
    std::vector<Value> data;
    bool fixed = false; // declared with its size (Dim a(3)): ReDim is not allowed

    static std::shared_ptr<Array> make(const std::vector<std::int32_t> &upperBounds, bool fixedSize);
    static std::shared_ptr<Array> fromList(std::vector<Value> items);
    // Offset of an element; Subscript out of range for wrong counts or bounds.
    std::size_t offset(const Args &index) const;
    // Changes the bounds; Preserve keeps the elements (only the last dimension may change).
    void redim(const std::vector<std::int32_t> &upperBounds, bool preserve);
};

// Largest text and array the engine builds; beyond them it reports Out of memory.
constexpr qsizetype kMaxStringLength = 16 * 1024 * 1024;
constexpr std::size_t kMaxArrayElements = 16 * 1024 * 1024;

// The numeric value of a text as the language reads numbers ("  12.5", "-1e3", "&H1F");
// false when the text is not a number.
bool parseNumber(const QString &text, double &out);
// CStr of a real number: up to `digits` significant digits, exponent form beyond them.
QString formatReal(double d, int digits = 15);
// The language's type names: TypeName and VarType.
QString typeName(const Value &v);
int varType(const Value &v);

} // namespace script
