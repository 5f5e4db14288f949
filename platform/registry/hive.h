#pragma once
// A hive in memory: a tree of keys with case-insensitive names, each holding its values in
// the order they were first set (the default value under the empty name), and the text
// form it is stored in.
#include "platform/registry/registry.h"

#include <QHash>

#include <optional>
#include <utility>
#include <vector>

namespace reg::detail {

// Names are found through hash indexes (case-folded name -> position), so a hive is parsed
// and changed in time linear in its size. An index is rebuilt whenever its size no longer
// matches its vector; the members below keep it up to date as they change.
struct Key {
    QString name;
    std::vector<std::pair<QString, Value>> values;
    std::vector<Key> subKeys;

    Key *subKey(const QString &name);
    const Key *subKey(const QString &name) const;
    Key &createSubKey(const QString &name); // the existing one when there is one
    Value *value(const QString &name);
    const Value *value(const QString &name) const;
    void setValue(const QString &name, Value v); // replaces a value of that name, else appends
    bool removeValue(const QString &name);
    bool removeSubKey(const QString &name);

private:
    mutable QHash<QString, size_t> valueIndex_;
    mutable QHash<QString, size_t> subKeyIndex_;
    const QHash<QString, size_t> &valueIndex() const;
    const QHash<QString, size_t> &subKeyIndex() const;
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
