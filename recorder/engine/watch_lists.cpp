#include "recorder/engine/watch_lists.h"

#include "base/like.h"
#include "framework/app_globals.h"
#include "framework/hardcore_tools.h"
#include "recorder/engine/transfer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <optional>

namespace engine {

QString WatchListSet::ListFile(int index) {
    return fw::app().Paths[fw::LogFilePath] +
           (index == Include ? QStringLiteral("/Include.txt") : QStringLiteral("/Exclude.txt"));
}

namespace {

// The whole file, or nothing when it cannot be read.
std::optional<QByteArray> ReadAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

} // namespace

bool WatchListSet::InSync(int index, const QString &path) const {
    const FileState &s = files_[index];
    if (!QFileInfo::exists(path)) return true; // nothing there that a save could lose
    if (!s.known || s.path != path) return false;
    const std::optional<QByteArray> now = ReadAll(path);
    return now && *now == s.content;
}

void WatchListSet::Remember(int index, const QString &path, const QByteArray &content) {
    files_[index] = {path, content, true};
}

bool WatchListSet::LoadWatchList(int index) {
    if (index != Include && index != Exclude) return false;
    const QString path = ListFile(index);
    const std::optional<QByteArray> bytes = ReadAll(path);
    if (!bytes) return false;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = QString::fromUtf8(*bytes).split(lineEnd);
    WatchLists[index].Clear();
    for (const QString &line : lines)
        if (!line.isEmpty()) AddEntry(index, line);
    Remember(index, path, *bytes);
    return true;
}

bool WatchListSet::SaveWatchList(int index) {
    if (index != Include && index != Exclude) return false;
    const QString path = ListFile(index);
    if (!InSync(index, path)) return false;
    QByteArray content;
    const vb::Collection<QString> &list = WatchLists[index];
    for (int i = 1; i <= list.Count(); ++i) content += (list.Item(i) + QStringLiteral("\r\n")).toUtf8();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit()) return false;
    Remember(index, path, content);
    return true;
}

bool WatchListSet::RefreshWatchList(int index) {
    if (index != Include && index != Exclude) return false;
    const QString path = ListFile(index);
    return !InSync(index, path) && LoadWatchList(index);
}

bool WatchListSet::AddEntry(int index, const QString &pattern) {
    if ((index != Include && index != Exclude) || pattern.isEmpty() || WatchLists[index].Exists(pattern))
        return false;
    WatchLists[index].Add(pattern, pattern);
    return true;
}

bool WatchListSet::Matches(int index, const QString &name) const {
    const vb::Collection<QString> &list = WatchLists[index];
    for (int i = 1; i <= list.Count(); ++i) {
        try {
            if (vb::Like(name, list.Item(i), Qt::CaseInsensitive)) return true;
        } catch (const vb::PatternError &) {
            // A malformed entry is skipped; the other entries still count.
        }
    }
    return false;
}

bool WatchListSet::IsSongExcluded(const QString &musicFileTemplate, const STATIONANDSONGDATA &live,
                                  const QString &sourceName) const {
    // The same name the song gets when it is recorded, so entries made from recorded songs match.
    const QString name = fw::CleanFileName(FillTemplate(musicFileTemplate, live, sourceName));
    if (Matches(Include, name)) return false;
    return Matches(Exclude, name);
}

} // namespace engine
