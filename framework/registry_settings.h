#pragma once
// Small settings kept in the registry under the program's own key, and a reader and writer
// of any registry value that show its types as text and 32-bit numbers.
#include "platform/registry/registry.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace fw {

using reg::Hive;

// "Software\<company>\<product>" from the running program's version information.
QString SettingsKey();

// The value as text (REG_SZ, REG_EXPAND_SZ unexpanded, the first string of REG_MULTI_SZ) or
// as a qint32 (any other type of at most 4 bytes); def, unchanged, when nothing is read.
// The names "*" and "(Standard)" stand for the key's default value.
QVariant ReadRegValue(Hive hive, const QString &subkey, const QString &name, const QVariant &def);
// The named values of one key from one reading, so values written together are read
// together; Value reads one as ReadRegValue does (def when the key or value is missing).
class RegValueSnapshot {
public:
    RegValueSnapshot(Hive hive, const QString &subkey);
    QVariant Value(const QString &name, const QVariant &def) const;

private:
    std::optional<reg::NamedValues> values_;
};

// Writes a text as REG_SZ and any other value as REG_DWORD (converted to a 32-bit integer,
// halves to even, true as -1); no value deletes the named value. The key is created when
// missing. A value that cannot be converted throws vb::Error (Overflow or TypeMismatch).
bool WriteRegValue(Hive hive, const QString &subkey, const QString &name,
                   const std::optional<QVariant> &value = std::nullopt);

// The same under SettingsKey()[\subkey].
QVariant GetSettingHKCU(const QString &subkey, const QString &name, const QVariant &def);
QVariant GetSettingHKLM(const QString &subkey, const QString &name, const QVariant &def);
bool SaveSettingHKCU(const QString &subkey, const QString &name,
                     const std::optional<QVariant> &value = std::nullopt);
bool SaveSettingHKLM(const QString &subkey, const QString &name,
                     const std::optional<QVariant> &value = std::nullopt);

// True when a write to HKEY_LOCAL_MACHINE\SettingsKey() really reaches it; leaves the key's
// default value empty.
bool CanWriteHKLM();

} // namespace fw
