#include "framework/localizer.h"

#include "framework/log.h"
#include "framework/qt_translation.h"
#include "platform/ini/ini.h"
#include "platform/shell/folders.h"

namespace fw {

namespace {

constexpr int kBufferSize = 32767;

struct LocalizerState {
    QString language;
    QString folder;
    bool folderSet = false;
    DuplicateKeyReport duplicateReport;
    std::unique_ptr<clsLocalizeControls> instance;
};

LocalizerState &state() {
    static LocalizerState s;
    return s;
}

// The key names as the classic call returns them into its buffer: each name with its NUL,
// names that no longer fit are not returned.
QStringList KeysThatFit(const QStringList &keys) {
    QStringList out;
    int used = 0;
    for (const QString &k : keys) {
        used += int(k.size()) + 1;
        if (used > kBufferSize - 1) break;
        out << k;
    }
    return out;
}

QString Referenced(const vb::Collection<QString> &parts, const QString &key) {
    if (!parts.Exists(key)) return {};
    QString text = parts.Item(key);
    if (text.startsWith(u':')) {
        const QString other = text.mid(1);
        return parts.Exists(other) ? parts.Item(other) : QString();
    }
    return text;
}

} // namespace

QString &Language() {
    return state().language;
}

QString LanguageFolder() {
    return state().folderSet ? state().folder : shell::ProgramFolder();
}

void SetLanguageFolder(const QString &folder) {
    state().folder = folder;
    state().folderSet = !folder.isEmpty();
}

void SetDuplicateKeyReport(DuplicateKeyReport report) {
    state().duplicateReport = std::move(report);
}

clsLocalizeControls::clsLocalizeControls() {
    ReadFile();
    // Qt's own texts follow the language file ("qtlanguage", Qt's code of that language).
    LoadQtTranslation(Caption(QStringLiteral("qtlanguage")));
}

void clsLocalizeControls::ReadFile() {
    if (Language().isEmpty()) return;
    active_ = true;
    path_ = LanguageFolder() + u'/' + Language() + QStringLiteral(".lang");
    const auto add = [this](vb::Collection<QString> &into, const QString &text, const QString &key) {
        if (!into.Exists(key)) {
            into.Add(text, key);
            return;
        }
        if (state().duplicateReport)
            state().duplicateReport(
                QStringLiteral("Item ") + key + QStringLiteral(" exists twice in language file!"), path_);
    };
    for (const QString &key : KeysThatFit(ini::KeyNames(path_, QString()))) {
        if (key.isEmpty()) continue;
        const QStringList parts = ini::GetString(path_, QString(), key, QString(), kBufferSize).split(u'|');
        if (!parts.value(0).isEmpty()) add(Captions, parts.value(0), key);
        if (parts.size() > 1 && !parts.value(1).isEmpty()) add(ToolTips, parts.value(1), key);
    }
}

namespace {

// A caption as a message: the parameters filled, then the sequences \r and \n turned.
QString MessageText(QString text, const QVariantList &params) {
    if (!params.isEmpty()) text = FormatText(text, params);
    text.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

QString clsLocalizeControls::FormatMsg(const QString &id, const QVariantList &params) const {
    if (!active_ || !Captions.Exists(id)) return {};
    return MessageText(Captions.Item(id), params);
}

QString clsLocalizeControls::WindowCaption(const QString &key) const {
    return Referenced(Captions, key);
}
QString clsLocalizeControls::WindowToolTip(const QString &key) const {
    return Referenced(ToolTips, key);
}

QString clsLocalizeControls::Caption(const QString &key) const {
    return Captions.Exists(key) ? Captions.Item(key) : QString();
}

clsLocalizeControls &Localizer() {
    auto &s = state();
    if (!s.instance) s.instance = std::make_unique<clsLocalizeControls>();
    return *s.instance;
}

void ReleaseLocalizer() {
    state().instance.reset();
}

QString FormatMsg(const QString &id, const QVariantList &params) {
    return Localizer().FormatMsg(id, params);
}

QString FormatMsgIn(const QString &language, const QString &id, const QVariantList &params) {
    if (language.isEmpty()) return {};
    const QString file = LanguageFolder() + u'/' + language + QStringLiteral(".lang");
    const QString caption = ini::GetString(file, QString(), id, QString(), kBufferSize).split(u'|').value(0);
    return caption.isEmpty() ? QString() : MessageText(caption, params);
}

QString LogText(const QString &id, const QString &english, const QVariantList &params) {
    const QString text = FormatMsg(id, params);
    return text.isEmpty() ? FormatText(english, params) : text;
}

} // namespace fw
