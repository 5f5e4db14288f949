#pragma once
// A hive in memory: a tree of keys with case-insensitive names, each holding its values in
// the order they were first set (the default value under the empty name), and the text
// form it is stored in.
#include "platform/registry/registry.h"

#include <optional>
#include <utility>
#include <vector>

namespace reg::detail {

struct Key {
    QString name;
    std::vector<std::pair<QString, Value>> values;
    std::vector<Key> subKeys;

    Key *subKey(const QString &name);
    const Key *subKey(const QString &name) const;
    Key &createSubKey(const QString &name); // the existing one when there is one
    Value *value(const QString &name);
    const Value *value(const QString &name) const;
};

// The names of a key path ("A\B\C"); empty names (doubled or outer "\") are dropped.
QStringList SplitPath(const QString &path);
// A name that may be stored as a key name: no control characters.
bool IsStorableKeyName(const QString &name);

const Key *Find(const Key &root, const QStringList &path);
Key *Find(Key &root, const QStringList &path);
Key &Create(Key &root, const QStringList &path);

// The hive file: "SonvaleHive 1", then for every key that has values or no subkeys its
// line "key A\B\C" followed by one line per value: name ("@" for the default value, else
// quoted), type and data. Subkeys are written in name order.
QByteArray Serialize(const Key &root);
// nullopt when the text is not a hive file. Empty text is an empty hive.
std::optional<Key> Parse(const QByteArray &text);

} // namespace reg::detail
