#include "recorder/encoding/destination.h"

#include "framework/hardcore_tools.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace encoding {
namespace {

constexpr int kMaxUniqueTries = 9999;

} // namespace

QString OutputExtension(const QString &templ) {
    static const QRegularExpression re(QStringLiteral("%2(\\.[A-Za-z0-9]+)"));
    const QRegularExpressionMatch m = re.match(templ);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString RelativeFolder(const QString &path) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList kept;
    for (const QString &part : path.split(separators))
        if (!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String(".."))
            kept << fw::FitNameBytes(fw::WithoutLeadingDots(part), fw::kNameMaxBytes);
    return kept.join(QLatin1Char('/'));
}

QString SongSubfolder(const QString &folderTemplate, const SongFields &song, const QString *source) {
    return RelativeFolder(fw::CleanPath(FillTemplate(folderTemplate, WithoutSeparators(song), source)));
}

bool NameTaken(const QString &folder, const QString &name, const QString &ext) {
    if (!ext.isEmpty()) return QFileInfo::exists(folder + QLatin1Char('/') + name + ext);
    const QString prefix = name + QLatin1Char('.');
    for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.startsWith(prefix)) return true;
    return false;
}

QString UniqueName(const QString &name, const std::function<bool(const QString &)> &taken) {
    for (int n = 1; n <= kMaxUniqueTries; ++n) {
        const QString candidate = n == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (!taken(candidate)) return candidate;
    }
    // A longer suffix than " (9999)": the name gives up what it needs beyond that.
    const QString suffix = QStringLiteral(" (%1)").arg(QDateTime::currentMSecsSinceEpoch());
    return fw::FitNameBytes(name, int(name.toUtf8().size()) - int(suffix.size()) + 7) + suffix;
}

QString NamePlan::Reserve(const QString &folder, const QString &name, const QString &ext) {
    const QString dir = QDir::cleanPath(folder) + QLatin1Char('/');
    const QString chosen = UniqueName(
        name, [&](const QString &n) { return given_.contains(dir + n + ext) || NameTaken(folder, n, ext); });
    given_.insert(dir + chosen + ext);
    return chosen;
}

void NamePlan::Release(const QString &path) {
    given_.remove(QDir::cleanPath(path));
}

} // namespace encoding
