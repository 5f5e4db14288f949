#pragma once
// Procedures of a form that help pages may call by name: an explicit table, names matched
// without regard to case, arguments converted to the parameter types (16-bit and 32-bit
// integers with halves to even, Booleans, texts) and by-reference parameters written back.
#include "base/errors.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace fw::forms {

// The errors a by-name call raises, with the language's numbers.
struct NoSuchProcedure : vb::Error {
    NoSuchProcedure() : vb::Error(438, "Object doesn't support this property or method") {}
};
struct WrongArgumentCount : vb::Error {
    WrongArgumentCount() : vb::Error(450, "Wrong number of arguments or invalid property assignment") {}
};

// Conversions of one by-name argument.
std::int16_t ArgToInt16(const QVariant &v);
std::int32_t ArgToInt32(const QVariant &v);
bool ArgToBool(const QVariant &v);
QString ArgToText(const QVariant &v);

template <class T> struct ArgConv;
template <> struct ArgConv<std::int16_t> {
    static std::int16_t from(const QVariant &v) { return ArgToInt16(v); }
};
template <> struct ArgConv<std::int32_t> {
    static std::int32_t from(const QVariant &v) { return ArgToInt32(v); }
};
template <> struct ArgConv<bool> {
    static bool from(const QVariant &v) { return ArgToBool(v); }
};
template <> struct ArgConv<QString> {
    static QString from(const QVariant &v) { return ArgToText(v); }
};

class PublicProcedures {
public:
    using Invoker = std::function<void(QVariantList &args)>;

    // Adds obj->method under name; a method's parameters may be std::int16_t, std::int32_t,
    // bool or QString, by value or by non-const reference (written back into args).
    template <class Obj, class... A> void Add(const QString &name, Obj *obj, void (Obj::*method)(A...)) {
        entries_.push_back({name, [obj, method](QVariantList &args) {
                                if (args.size() != qsizetype(sizeof...(A))) throw WrongArgumentCount();
                                Invoke(obj, method, args, std::index_sequence_for<A...>{});
                            }});
    }

    bool Has(const QString &name) const { return Find(name) != nullptr; }
    QStringList Names() const;
    // Calls name with args; throws NoSuchProcedure, WrongArgumentCount or a conversion error.
    void Call(const QString &name, QVariantList &args) const;

private:
    template <class Obj, class... A, std::size_t... I>
    static void Invoke(Obj *obj, void (Obj::*method)(A...), QVariantList &args, std::index_sequence<I...>) {
        std::tuple<std::decay_t<A>...> values{ArgConv<std::decay_t<A>>::from(args[qsizetype(I)])...};
        (obj->*method)(std::get<I>(values)...);
        (WriteBack<A>(args[qsizetype(I)], std::get<I>(values)), ...);
    }
    template <class A, class V> static void WriteBack(QVariant &slot, const V &value) {
        if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>)
            slot = QVariant::fromValue(value);
    }

    struct Entry {
        QString name;
        Invoker invoke;
    };
    const Entry *Find(const QString &name) const;
    std::vector<Entry> entries_;
};

} // namespace fw::forms
