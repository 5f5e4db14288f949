#pragma once
// The script variant: a small tagged value. Strings are QString, objects and arrays are
// shared; an object goes away when the last value that holds it does.
#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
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
    Value() { u_.bits = 0; }
    Value(const QString &s) : type_(Type::String) {
        new (&u_.str) QString(s);
    } // NOLINT: texts convert freely
    Value(QString &&s) : type_(Type::String) { new (&u_.str) QString(std::move(s)); } // NOLINT
    Value(std::shared_ptr<HostObject> obj) : type_(Type::Object) {                    // NOLINT
        new (&u_.obj) std::shared_ptr<HostObject>(std::move(obj));
    }
    Value(const Value &o) : type_(o.type_) { copyFrom(o); }
    Value(Value &&o) noexcept : type_(o.type_) { takeFrom(o); }
    // Numbers copy as their bits in line; texts, objects and arrays take the calls out of line.
    Q_ALWAYS_INLINE Value &operator=(const Value &o) {
        if (!o.ownsHeap() && !ownsHeap()) {
            type_ = o.type_;
            u_.bits = o.u_.bits;
            return *this;
        }
        return assignCopy(o);
    }
    Q_ALWAYS_INLINE Value &operator=(Value &&o) noexcept {
        if (!o.ownsHeap() && !ownsHeap()) {
            const Type t = o.type_; // in this order a move onto itself keeps the value
            o.type_ = Type::Empty;
            type_ = t;
            u_.bits = o.u_.bits;
            return *this;
        }
        return assignMove(o);
    }
    Q_ALWAYS_INLINE ~Value() {
        if (ownsHeap()) release();
    }

    static Value null() { return Value(Type::Null); }
    static Value missing() { return Value(Type::Missing); }
    static Value nothing() { return Value(std::shared_ptr<HostObject>()); }
    static Value fromBool(bool b) { return fromIntegral(Type::Boolean, b ? -1 : 0); }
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
    bool isNothing() const { return type_ == Type::Object && !u_.obj; }
    bool isArray() const { return type_ == Type::Array; }
    // Boolean, Byte, Integer, Long, Single, Double or Date.
    bool isNumber() const { return type_ >= Type::Boolean && type_ <= Type::Date; }
    bool isIntegral() const { return type_ >= Type::Boolean && type_ <= Type::Long; }

    // Raw contents, valid only for the matching type (the others read as 0, "" or null).
    std::int32_t rawInt() const { return u_.i; }
    double rawReal() const { return u_.d; }
    const QString &rawString() const { return type_ == Type::String ? u_.str : emptyText(); }
    const std::shared_ptr<HostObject> &object() const { return type_ == Type::Object ? u_.obj : noObject(); }
    const std::shared_ptr<Array> &array() const { return type_ == Type::Array ? u_.arr : noArray(); }
    // Appends to a String in place (the text grows without being copied when unshared).
    void appendText(const QString &tail) { u_.str += tail; }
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
    explicit Value(Type t) : type_(t) { u_.bits = 0; }
    // Numbers are written and copied as the whole 8 bytes: a narrower store followed by a
    // wider load of the same bytes stalls the processor.
    static Value fromIntegral(Type t, std::int32_t i) {
        Value v(t);
        v.u_.bits = static_cast<std::uint32_t>(i);
        return v;
    }
    static Value fromReal(Type t, double d) {
        Value v(t);
        std::memcpy(&v.u_.bits, &d, sizeof d);
        return v;
    }
    Value &assignCopy(const Value &o);
    Value &assignMove(Value &o) noexcept;
    static const QString &emptyText();
    static const std::shared_ptr<HostObject> &noObject();
    static const std::shared_ptr<Array> &noArray();

    // Texts, objects and arrays hold memory of their own; every other type is its bits.
    bool ownsHeap() const { return type_ >= Type::String && type_ <= Type::Array; }
    void copyFrom(const Value &o) {
        switch (o.type_) {
        case Type::String:
            new (&u_.str) QString(o.u_.str);
            break;
        case Type::Object:
            new (&u_.obj) std::shared_ptr<HostObject>(o.u_.obj);
            break;
        case Type::Array:
            new (&u_.arr) std::shared_ptr<Array>(o.u_.arr);
            break;
        default:
            u_.bits = o.u_.bits;
        }
    }
    // Takes o's contents (type_ already set); o is left Empty. Texts and shared pointers move
    // by their bytes, as Qt's containers relocate them.
    void takeFrom(Value &o) noexcept {
        if (o.ownsHeap())
            std::memcpy(static_cast<void *>(&u_), static_cast<const void *>(&o.u_), sizeof u_);
        else
            u_.bits = o.u_.bits;
        o.type_ = Type::Empty;
        o.u_.bits = 0;
    }
    Q_NEVER_INLINE void release() noexcept {
        switch (type_) {
        case Type::String:
            u_.str.~QString();
            break;
        case Type::Object:
            u_.obj.~shared_ptr();
            break;
        case Type::Array:
            u_.arr.~shared_ptr();
            break;
        default:
            break;
        }
    }

    Type type_ = Type::Empty;
    union Payload {
        Payload() {}
        ~Payload() {}
        std::uint64_t bits;
        std::int32_t i;
        double d;
        QString str;
        std::shared_ptr<HostObject> obj;
        std::shared_ptr<Array> arr;
    } u_;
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
    // The same for one index.
    std::size_t offset(const Value &index) const {
        if (upper.size() == 1 && index.isIntegral() && index.rawInt() >= 0 && index.rawInt() <= upper[0])
            return static_cast<std::size_t>(index.rawInt());
        return offsetSlow(index);
    }
    std::size_t offsetSlow(const Value &index) const;
    // Changes the bounds; Preserve keeps the elements (only the last dimension may change).
    void redim(const std::vector<std::int32_t> &upperBounds, bool preserve);
};

// Largest text and array the engine builds, 64 MB each; beyond them it reports Out of memory
// before it allocates.
constexpr std::size_t kMaxValueBytes = 64 * 1024 * 1024;
constexpr qsizetype kMaxStringLength = qsizetype(kMaxValueBytes / sizeof(QChar));
constexpr std::size_t kMaxArrayElements = kMaxValueBytes / sizeof(Value);

// The numeric value of a text as the language reads numbers ("  12.5", "-1e3", "&H1F");
// false when the text is not a number.
bool parseNumber(const QString &text, double &out);
// CStr of a real number: up to `digits` significant digits, exponent form beyond them.
QString formatReal(double d, int digits = 15);
// The language's type names: TypeName and VarType.
QString typeName(const Value &v);
int varType(const Value &v);

} // namespace script
