#include "platform/com/registrar.h"

#include "platform/registry/registry.h"

#include <QDebug>
#include <optional>
#include <vector>

namespace com {
namespace {

struct Block {
    bool replace = false;
    reg::Hive hive = reg::Hive::CurrentUser;
    QString key;
    reg::NamedValues values;
};

std::optional<reg::Hive> HiveNamed(const QString &name) {
    static const struct {
        const char *shortName, *longName;
        reg::Hive hive;
    } hives[] = {{"HKCR", "HKEY_CLASSES_ROOT", reg::Hive::ClassesRoot},
                 {"HKCU", "HKEY_CURRENT_USER", reg::Hive::CurrentUser},
                 {"HKLM", "HKEY_LOCAL_MACHINE", reg::Hive::LocalMachine},
                 {"HKU", "HKEY_USERS", reg::Hive::Users}};
    for (const auto &h : hives)
        if (name.compare(QLatin1String(h.shortName), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(h.longName), Qt::CaseInsensitive) == 0)
            return h.hive;
    return std::nullopt;
}

QString Replaced(QString text, const QMap<QString, QString> &replacements) {
    // One pass from left to right, so a replacement's own text is never searched again.
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        bool hit = false;
        for (auto it = replacements.begin(); it != replacements.end() && !hit; ++it) {
            const QString mark = u'%' + it.key() + u'%';
            if (QStringView(text).mid(i).startsWith(mark, Qt::CaseInsensitive)) {
                out += it.value();
                i += mark.size();
                hit = true;
            }
        }
        if (!hit) out += text[i++];
    }
    return out;
}

std::optional<std::vector<Block>> Parse(const QString &script, const QMap<QString, QString> &replacements) {
    std::vector<Block> blocks;
    for (const QString &raw : script.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const bool replace = line.startsWith(QLatin1String("replace "));
        if (replace || line.startsWith(QLatin1String("key "))) {
            const QString where = line.mid(line.indexOf(u' ') + 1).trimmed();
            const qsizetype slash = where.indexOf(u'\\');
            const std::optional<reg::Hive> hive = HiveNamed(slash < 0 ? where : where.left(slash));
            const QString key = slash < 0 ? QString() : Replaced(where.mid(slash + 1), replacements);
            if (!hive || key.isEmpty()) return std::nullopt; // a whole hive is never replaced
            blocks.push_back(Block{replace, *hive, key, {}});
            continue;
        }
        std::optional<std::pair<QString, reg::Value>> v = reg::ParseValueText(line);
        if (!v || blocks.empty()) return std::nullopt;
        if (v->second.type == reg::Type::Sz || v->second.type == reg::Type::ExpandSz ||
            v->second.type == reg::Type::MultiSz)
            v->second.text = Replaced(v->second.text, replacements);
        blocks.back().values.push_back(std::move(*v));
    }
    return blocks;
}

} // namespace

HRESULT RunRegistryScript(const QString &script, const QMap<QString, QString> &replacements,
                          RegistrarAction action) {
    const std::optional<std::vector<Block>> blocks = Parse(script, replacements);
    if (!blocks) return E_INVALIDARG;
    for (const Block &b : *blocks) {
        reg::Batch batch(b.hive);
        if (action == RegistrarAction::Unregister) {
            if (!b.replace) continue;
            batch.DeleteKey(b.key);
        } else {
            if (b.replace) batch.DeleteKey(b.key);
            batch.CreateKey(b.key);
            for (const auto &[name, value] : b.values) batch.SetValue(b.key, name, value);
        }
        if (!batch.Commit()) {
            qWarning().noquote() << "Registrar: key cannot be written:" << b.key;
            return E_ACCESSDENIED;
        }
    }
    return S_OK;
}

} // namespace com
