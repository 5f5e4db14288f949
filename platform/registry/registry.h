#pragma once
// The registry: hives of keys with case-insensitive names, each with a default value and
// named values of REG_SZ/EXPAND_SZ/MULTI_SZ/DWORD/BINARY. Stored as readable hive files
// (SONVALE_REGISTRY_DIR, else $XDG_CONFIG_HOME/Sonvale/registry), locked and replaced
// atomically on every write and read fresh on every call, so processes share it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace reg {

namespace detail {
struct Key;
}

enum class Hive { ClassesRoot, CurrentUser, LocalMachine, Users };
enum class Type : std::uint32_t { Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4, MultiSz = 7 };

struct Value {
    Type type = Type::Sz;
    QString text;     // Sz, ExpandSz; MultiSz joined by '\0'
    QByteArray bytes; // Binary; Dword as 4 little-endian bytes
};

// Key paths use "\" between names ("Software\Quenlor\Sonvale"); "" is the hive root; empty
// names (doubled or outer "\") are skipped. Key names hold no control characters.
// The default value has the name "" and is missing until set (QueryValue gives nullopt
// then even for an existing key); ValueNames lists it where set, values in the order they
// were first set; SubKeys come in name order. Writers refuse a Dword without 4 bytes and
// types outside Type, and fail (false) when the hive file cannot be written.
bool KeyExists(Hive h, const QString &path);
bool CreateKey(Hive h, const QString &path);                                       // with parents
std::optional<Value> QueryValue(Hive h, const QString &path, const QString &name); // "" = default value
bool SetValue(Hive h, const QString &path, const QString &name, const Value &v);   // creates the key
bool DeleteValue(Hive h, const QString &path, const QString &name);                // false when missing
bool DeleteKey(Hive h, const QString &path);                                       // with its subkeys
QStringList SubKeys(Hive h, const QString &path);
QStringList ValueNames(Hive h, const QString &path);

using NamedValues = std::vector<std::pair<QString, Value>>;

// Every value of a key (the default value under "") in the order ValueNames gives, all from
// one reading of the hive; nullopt when the key is missing.
std::optional<NamedValues> QueryValues(Hive h, const QString &path);

// Changes to one hive that reach it in one write: another process sees all or none of them.
// Steps run in the order they were added; Commit writes nothing when a step fails (a
// required key missing, a value that cannot be stored) and answers false then.
class Batch {
public:
    explicit Batch(Hive h) : hive_(h) {}
    Batch &RequireKey(const QString &path); // the key must exist; it is never created
    Batch &CreateKey(const QString &path);  // with parents
    Batch &DeleteKey(const QString &path);  // with its subkeys; a missing key is no failure
    Batch &SetValue(const QString &path, const QString &name, const Value &v); // creates the key
    Batch &SetExistingValues(const QString &path, const NamedValues &values);  // key must exist
    bool Commit();

private:
    Hive hive_;
    std::vector<std::function<bool(detail::Key &)>> steps_;
};

// One value in the text form of the hive files: "@" (the default value) or a quoted name,
// the type word (sz, expand_sz, multi_sz, dword, binary) and the data, e.g.
// "Capabilities" dword 1073741825. nullopt when the text is not such a value.
std::optional<std::pair<QString, Value>> ParseValueText(const QString &line);

Value SzValue(const QString &s);
Value DwordValue(std::int32_t d);

} // namespace reg
