#pragma once
// The registry: hives of keys with case-insensitive names, each with a default value and
// named values of REG_SZ/EXPAND_SZ/MULTI_SZ/DWORD/BINARY. Stored as readable hive files
// (SONVALE_REGISTRY_DIR, else $XDG_CONFIG_HOME/Sonvale/registry), locked and replaced
// atomically on every write and read fresh on every call, so processes share it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace reg {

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

Value SzValue(const QString &s);
Value DwordValue(std::int32_t d);

} // namespace reg
