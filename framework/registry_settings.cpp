#include "framework/registry_settings.h"

#include "base/clock.h"
#include "base/convert.h"
#include "base/datetime.h"
#include "base/errors.h"
#include "framework/hardcore_tools.h"
#include "platform/shell/folders.h"

#include <QtEndian>

namespace fw {
namespace {

bool IsDefaultName(const QString &name) {
    return name == QLatin1String("*") || name == QLatin1String("(Standard)");
}

bool IsTextType(reg::Type t) {
    return t == reg::Type::Sz || t == reg::Type::ExpandSz || t == reg::Type::MultiSz;
}

QString SettingsPath(const QString &subkey) {
    return subkey.isEmpty() ? SettingsKey() : SettingsKey() + QLatin1Char('\\') + subkey;
}

// The registry's 32-bit form of a value that is not text.
std::int32_t ToDword(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return vb::CLng(v.toDouble());
    default:
        throw vb::TypeMismatchError();
    }
}

// A named value as ReadRegValue gives it.
QVariant NamedValueAsVariant(const reg::Value &v, const QVariant &def) {
    if (IsTextType(v.type)) return StripNull(v.text);
    if (v.bytes.size() > 4) return def;
    char four[4] = {0, 0, 0, 0};
    std::copy(v.bytes.cbegin(), v.bytes.cend(), four);
    return QVariant(qFromLittleEndian<qint32>(four));
}

} // namespace

QString SettingsKey() {
    const shell::VersionInfo &v = shell::GetVersionInfo();
    return QStringLiteral("Software\\") + v.companyName + QLatin1Char('\\') + v.productName;
}

QVariant ReadRegValue(Hive hive, const QString &subkey, const QString &name, const QVariant &def) {
    if (!reg::KeyExists(hive, subkey)) return def;
    if (IsDefaultName(name)) {
        // A key whose default value was never set reads as an empty text.
        const std::optional<reg::Value> v = reg::QueryValue(hive, subkey, QString());
        if (!v) return QString();
        if (!IsTextType(v->type)) return def;
        const QString text = StripNull(v->text);
        return text.size() > 254 ? def : QVariant(text);
    }
    const std::optional<reg::Value> v = reg::QueryValue(hive, subkey, name);
    return v ? NamedValueAsVariant(*v, def) : def;
}

RegValueSnapshot::RegValueSnapshot(Hive hive, const QString &subkey)
    : values_(reg::QueryValues(hive, subkey)) {}

QVariant RegValueSnapshot::Value(const QString &name, const QVariant &def) const {
    if (!values_) return def;
    for (const auto &[n, v] : *values_)
        if (!n.isEmpty() && n.compare(name, Qt::CaseInsensitive) == 0) return NamedValueAsVariant(v, def);
    return def;
}

bool WriteRegValue(Hive hive, const QString &subkey, const QString &name,
                   const std::optional<QVariant> &value) {
    if (IsDefaultName(name)) {
        // The default value holds text only.
        if (!value || value->typeId() != QMetaType::QString) return false;
        return reg::SetValue(hive, subkey, QString(), reg::SzValue(value->toString()));
    }
    if (!value) {
        if (!reg::KeyExists(hive, subkey)) return false;
        return reg::DeleteValue(hive, subkey, name);
    }
    if (!reg::KeyExists(hive, subkey)) {
        // A key made here starts with an empty default value; it stays even if the write fails.
        if (!reg::SetValue(hive, subkey, QString(), reg::SzValue(QString()))) return false;
    }
    if (value->typeId() == QMetaType::QString)
        return reg::SetValue(hive, subkey, name, reg::SzValue(value->toString()));
    return reg::SetValue(hive, subkey, name, reg::DwordValue(ToDword(*value)));
}

QVariant GetSettingHKCU(const QString &subkey, const QString &name, const QVariant &def) {
    return ReadRegValue(Hive::CurrentUser, SettingsPath(subkey), name, def);
}

QVariant GetSettingHKLM(const QString &subkey, const QString &name, const QVariant &def) {
    return ReadRegValue(Hive::LocalMachine, SettingsPath(subkey), name, def);
}

bool SaveSettingHKCU(const QString &subkey, const QString &name, const std::optional<QVariant> &value) {
    return WriteRegValue(Hive::CurrentUser, SettingsPath(subkey), name, value);
}

bool SaveSettingHKLM(const QString &subkey, const QString &name, const std::optional<QVariant> &value) {
    return WriteRegValue(Hive::LocalMachine, SettingsPath(subkey), name, value);
}

bool CanWriteHKLM() {
    const QString marker = QString::number(vb::SecondsSinceMidnight(base::clock().now()));
    if (!SaveSettingHKLM(QString(), QStringLiteral("*"), QVariant(marker))) return false;
    // A redirected machine-wide write would show up in the per-user virtual store.
    const shell::VersionInfo &v = shell::GetVersionInfo();
    const QString store = QStringLiteral("VirtualStore\\MACHINE\\Software\\") + v.companyName +
                          QLatin1Char('\\') + v.productName;
    const QVariant seen = ReadRegValue(Hive::ClassesRoot, store, QStringLiteral("*"), QVariant(0));
    const bool result = seen.typeId() != QMetaType::QString || seen.toString() != marker;
    SaveSettingHKLM(QString(), QStringLiteral("*"), QVariant(QString()));
    return result;
}

} // namespace fw
