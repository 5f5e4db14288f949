#include "platform/registry/registry.h"

#include "platform/ini/safe_file.h"
#include "platform/registry/hive.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace reg {

using detail::Key;

namespace {

QString hiveFolder() {
    const QString own = qEnvironmentVariable("SONVALE_REGISTRY_DIR");
    if (!own.isEmpty()) return own;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Sonvale/registry");
}

QString hiveFile(Hive h) {
    static const char *const names[] = {"HKCR", "HKCU", "HKLM", "HKU"};
    return hiveFolder() + u'/' + QLatin1String(names[static_cast<int>(h)]) + QStringLiteral(".reg");
}

// Keeps an unreadable hive for inspection and lets a fresh one start. Caller holds the lock.
void moveAside(const QString &path) {
    const QString stem = path + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString aside = stem;
    for (int n = 2; QFile::exists(aside); ++n) aside = stem + u'-' + QString::number(n);
    if (QFile::rename(path, aside))
        qWarning().noquote() << "Registry hive" << path << "cannot be parsed; moved aside to" << aside
                             << "and started afresh";
    else
        qWarning().noquote() << "Registry hive" << path << "cannot be parsed and cannot be moved aside";
}

Key readHive(Hive h) {
    const QString path = hiveFile(h);
    safefile::ReadResult r = safefile::Read(path);
    if (r.status != safefile::ReadStatus::Ok) return Key{};
    if (std::optional<Key> root = detail::Parse(r.data)) return std::move(*root);
    // Look again under the writers' lock: a writer may have replaced it meanwhile.
    safefile::WriteLock lock(path);
    r = safefile::Read(path);
    if (r.status != safefile::ReadStatus::Ok) return Key{};
    if (std::optional<Key> root = detail::Parse(r.data)) return std::move(*root);
    if (lock.locked()) moveAside(path);
    return Key{};
}

// Read-modify-write of a hive under the writers' lock. edit returns false when the call
// fails without a change; the file is replaced only when its text changes.
bool writeHive(Hive h, const std::function<bool(Key &)> &edit) {
    const QString path = hiveFile(h);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            qWarning().noquote() << "Registry folder cannot be created:" << folder;
            return false;
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    safefile::WriteLock lock(path);
    if (!lock.locked()) {
        qWarning().noquote() << "Registry hive cannot be locked:" << path;
        return false;
    }
    const safefile::ReadResult r = safefile::Read(path);
    if (r.status == safefile::ReadStatus::Failed) {
        qWarning().noquote() << "Registry hive cannot be read, so it is not changed:" << path;
        return false;
    }
    std::optional<Key> root = detail::Parse(r.data);
    if (!root) {
        moveAside(path);
        root = Key{};
    }
    if (!edit(*root)) return false;
    const QByteArray out = detail::Serialize(*root);
    if (out == r.data) return true;
    QString error;
    if (!safefile::Replace(path, out, 0600, &error)) {
        qWarning().noquote() << "Registry hive not written:" << error;
        return false;
    }
    return true;
}

bool storablePath(const QStringList &path) {
    return std::all_of(path.begin(), path.end(), detail::IsStorableKeyName);
}

bool storable(const Value &v) {
    switch (v.type) {
    case Type::Sz:
    case Type::ExpandSz:
    case Type::MultiSz:
    case Type::Binary:
        return true;
    case Type::Dword:
        return v.bytes.size() == 4;
    }
    return false;
}

} // namespace

bool KeyExists(Hive h, const QString &path) {
    const Key root = readHive(h);
    return detail::Find(root, detail::SplitPath(path)) != nullptr;
}

bool CreateKey(Hive h, const QString &path) {
    const QStringList names = detail::SplitPath(path);
    if (!storablePath(names)) return false;
    return writeHive(h, [&](Key &root) {
        detail::Create(root, names);
        return true;
    });
}

std::optional<Value> QueryValue(Hive h, const QString &path, const QString &name) {
    const Key root = readHive(h);
    const Key *key = detail::Find(root, detail::SplitPath(path));
    if (!key) return std::nullopt;
    const Value *v = key->value(name);
    return v ? std::optional<Value>(*v) : std::nullopt;
}

bool SetValue(Hive h, const QString &path, const QString &name, const Value &v) {
    const QStringList names = detail::SplitPath(path);
    if (!storablePath(names) || !storable(v)) return false;
    return writeHive(h, [&](Key &root) {
        Key &key = detail::Create(root, names);
        if (Value *old = key.value(name))
            *old = v;
        else
            key.values.emplace_back(name, v);
        return true;
    });
}

bool DeleteValue(Hive h, const QString &path, const QString &name) {
    const QStringList names = detail::SplitPath(path);
    return writeHive(h, [&](Key &root) {
        Key *key = detail::Find(root, names);
        if (!key) return false;
        const auto it = std::find_if(key->values.begin(), key->values.end(), [&](const auto &nv) {
            return nv.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == key->values.end()) return false;
        key->values.erase(it);
        return true;
    });
}

bool DeleteKey(Hive h, const QString &path) {
    QStringList names = detail::SplitPath(path);
    if (names.isEmpty()) return false; // the hive itself stays
    const QString last = names.takeLast();
    return writeHive(h, [&](Key &root) {
        Key *parent = detail::Find(root, names);
        if (!parent) return false;
        const auto it = std::find_if(parent->subKeys.begin(), parent->subKeys.end(), [&](const Key &k) {
            return k.name.compare(last, Qt::CaseInsensitive) == 0;
        });
        if (it == parent->subKeys.end()) return false;
        parent->subKeys.erase(it);
        return true;
    });
}

QStringList SubKeys(Hive h, const QString &path) {
    const Key root = readHive(h);
    QStringList names;
    if (const Key *key = detail::Find(root, detail::SplitPath(path)))
        for (const Key &k : key->subKeys) names.append(k.name);
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QStringList ValueNames(Hive h, const QString &path) {
    const Key root = readHive(h);
    QStringList names;
    if (const Key *key = detail::Find(root, detail::SplitPath(path)))
        for (const auto &nv : key->values) names.append(nv.first);
    return names;
}

std::optional<NamedValues> QueryValues(Hive h, const QString &path) {
    const Key root = readHive(h);
    const Key *key = detail::Find(root, detail::SplitPath(path));
    if (!key) return std::nullopt;
    return key->values;
}

Batch &Batch::RequireKey(const QString &path) {
    const QStringList names = detail::SplitPath(path);
    steps_.push_back([names](Key &root) { return detail::Find(root, names) != nullptr; });
    return *this;
}

Batch &Batch::CreateKey(const QString &path) {
    const QStringList names = detail::SplitPath(path);
    steps_.push_back([names](Key &root) {
        if (!storablePath(names)) return false;
        detail::Create(root, names);
        return true;
    });
    return *this;
}

Batch &Batch::DeleteKey(const QString &path) {
    QStringList parent = detail::SplitPath(path);
    const QString last = parent.isEmpty() ? QString() : parent.takeLast();
    steps_.push_back([parent, last](Key &root) {
        if (last.isEmpty()) return false; // the hive itself stays
        if (Key *k = detail::Find(root, parent))
            std::erase_if(k->subKeys,
                          [&](const Key &sub) { return sub.name.compare(last, Qt::CaseInsensitive) == 0; });
        return true;
    });
    return *this;
}

namespace {
void setIn(Key &key, const QString &name, const Value &v) {
    if (Value *old = key.value(name))
        *old = v;
    else
        key.values.emplace_back(name, v);
}
} // namespace

Batch &Batch::SetValue(const QString &path, const QString &name, const Value &v) {
    const QStringList names = detail::SplitPath(path);
    steps_.push_back([names, name, v](Key &root) {
        if (!storablePath(names) || !storable(v)) return false;
        setIn(detail::Create(root, names), name, v);
        return true;
    });
    return *this;
}

Batch &Batch::SetExistingValues(const QString &path, const NamedValues &values) {
    const QStringList names = detail::SplitPath(path);
    steps_.push_back([names, values](Key &root) {
        Key *key = detail::Find(root, names);
        if (!key ||
            !std::all_of(values.begin(), values.end(), [](const auto &nv) { return storable(nv.second); }))
            return false;
        for (const auto &[name, v] : values) setIn(*key, name, v);
        return true;
    });
    return *this;
}

bool Batch::Commit() {
    return writeHive(hive_, [this](Key &root) {
        for (const auto &step : steps_)
            if (!step(root)) return false;
        return true;
    });
}

Value SzValue(const QString &s) {
    return Value{Type::Sz, s, {}};
}

Value DwordValue(std::int32_t d) {
    Value v{Type::Dword, {}, QByteArray(4, '\0')};
    const auto u = static_cast<std::uint32_t>(d);
    for (int i = 0; i < 4; ++i) v.bytes[i] = char((u >> (8 * i)) & 0xff);
    return v;
}

} // namespace reg
