#include "platform/registry/registry.h"

#include "platform/ini/file_owner.h"
#include "platform/ini/safe_file.h"
#include "platform/registry/hive.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>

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

// Which version of a hive file a parsed copy belongs to. Every write replaces the file by a
// new one (a new inode and change time), and an edit in place changes its times, so an equal
// stamp means the same content.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const FileStamp &o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

std::optional<FileStamp> stampOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The last parsed version of each hive with its text, so a read of an unchanged hive costs
// a stat and a write starts from the parsed copy.
struct Loaded {
    safefile::ReadStatus status = safefile::ReadStatus::Missing;
    QByteArray data;
    std::shared_ptr<const Key> root; // null when the text is not a hive
};

class ParsedHives {
public:
    std::optional<Loaded> get(Hive h, const FileStamp &stamp) {
        std::lock_guard lock(mutex_);
        const Entry &e = entries_[static_cast<int>(h)];
        if (!e.loaded.root || !(e.stamp == stamp)) return std::nullopt;
        return e.loaded;
    }
    void put(Hive h, const FileStamp &stamp, const Loaded &loaded) {
        std::lock_guard lock(mutex_);
        entries_[static_cast<int>(h)] = Entry{stamp, loaded};
    }

private:
    struct Entry {
        FileStamp stamp;
        Loaded loaded;
    };
    std::mutex mutex_;
    Entry entries_[4];
};

ParsedHives &parsedHives() {
    static ParsedHives hives;
    return hives;
}

// The hive as it is now. The stamp is taken before the read, so a write in between leaves a
// newer stamp on the file and the next call reads again: a copy is never stale.
Loaded load(Hive h, const QString &path) {
    const std::optional<FileStamp> stamp = stampOf(path);
    if (stamp)
        if (std::optional<Loaded> cached = parsedHives().get(h, *stamp)) return *cached;
    Loaded l;
    safefile::ReadResult r = safefile::Read(path);
    l.status = r.status;
    if (r.status != safefile::ReadStatus::Ok) return l;
    l.data = std::move(r.data);
    if (std::optional<Key> root = detail::Parse(l.data)) {
        l.root = std::make_shared<const Key>(std::move(*root));
        if (stamp) parsedHives().put(h, *stamp, l);
    }
    return l;
}

std::shared_ptr<const Key> readHive(Hive h) {
    static const auto empty = std::make_shared<const Key>();
    const QString path = hiveFile(h);
    Loaded l = load(h, path);
    if (l.status != safefile::ReadStatus::Ok) return empty;
    if (l.root) return l.root;
    // Look again under the writers' lock: a writer may have replaced it meanwhile.
    safefile::WriteLock lock(path);
    l = load(h, path);
    if (l.status != safefile::ReadStatus::Ok) return empty;
    if (l.root) return l.root;
    if (lock.locked()) moveAside(path);
    return empty;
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
        safefile::KeepFolderOwner(folder);
    }
    safefile::WriteLock lock(path);
    if (!lock.locked()) {
        qWarning().noquote() << "Registry hive cannot be locked:" << path;
        return false;
    }
    const Loaded l = load(h, path);
    if (l.status == safefile::ReadStatus::Failed) {
        qWarning().noquote() << "Registry hive cannot be read, so it is not changed:" << path;
        return false;
    }
    if (l.status == safefile::ReadStatus::Ok && !l.root) moveAside(path);
    Key root = l.root ? *l.root : Key{};
    if (!edit(root)) return false;
    Loaded written;
    written.status = safefile::ReadStatus::Ok;
    written.data = detail::Serialize(root);
    if (written.data == l.data) return true;
    QString error;
    if (!safefile::Replace(path, written.data, 0600, &error)) {
        qWarning().noquote() << "Registry hive not written:" << error;
        return false;
    }
    if (const std::optional<FileStamp> stamp = stampOf(path)) {
        written.root = std::make_shared<const Key>(std::move(root));
        parsedHives().put(h, *stamp, written);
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
    return detail::Find(*readHive(h), detail::SplitPath(path)) != nullptr;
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
    const std::shared_ptr<const Key> root = readHive(h);
    const Key *key = detail::Find(*root, detail::SplitPath(path));
    if (!key) return std::nullopt;
    const Value *v = key->value(name);
    return v ? std::optional<Value>(*v) : std::nullopt;
}

bool SetValue(Hive h, const QString &path, const QString &name, const Value &v) {
    const QStringList names = detail::SplitPath(path);
    if (!storablePath(names) || !storable(v)) return false;
    return writeHive(h, [&](Key &root) {
        detail::Create(root, names).setValue(name, v);
        return true;
    });
}

bool DeleteValue(Hive h, const QString &path, const QString &name) {
    const QStringList names = detail::SplitPath(path);
    return writeHive(h, [&](Key &root) {
        Key *key = detail::Find(root, names);
        return key && key->removeValue(name);
    });
}

bool DeleteKey(Hive h, const QString &path) {
    QStringList names = detail::SplitPath(path);
    if (names.isEmpty()) return false; // the hive itself stays
    const QString last = names.takeLast();
    return writeHive(h, [&](Key &root) {
        Key *parent = detail::Find(root, names);
        return parent && parent->removeSubKey(last);
    });
}

QStringList SubKeys(Hive h, const QString &path) {
    const std::shared_ptr<const Key> root = readHive(h);
    QStringList names;
    if (const Key *key = detail::Find(*root, detail::SplitPath(path)))
        for (const Key &k : key->subKeys) names.append(k.name);
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QStringList ValueNames(Hive h, const QString &path) {
    const std::shared_ptr<const Key> root = readHive(h);
    QStringList names;
    if (const Key *key = detail::Find(*root, detail::SplitPath(path)))
        for (const auto &nv : key->values) names.append(nv.first);
    return names;
}

std::optional<NamedValues> QueryValues(Hive h, const QString &path) {
    const std::shared_ptr<const Key> root = readHive(h);
    const Key *key = detail::Find(*root, detail::SplitPath(path));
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
        if (Key *k = detail::Find(root, parent)) k->removeSubKey(last);
        return true;
    });
    return *this;
}

Batch &Batch::SetValue(const QString &path, const QString &name, const Value &v) {
    const QStringList names = detail::SplitPath(path);
    steps_.push_back([names, name, v](Key &root) {
        if (!storablePath(names) || !storable(v)) return false;
        detail::Create(root, names).setValue(name, v);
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
        for (const auto &[name, v] : values) key->setValue(name, v);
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
