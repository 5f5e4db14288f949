#include "recorder/engine/watch_lists.h"

#include "base/like.h"
#include "framework/app_globals.h"
#include "framework/hardcore_tools.h"
#include "recorder/engine/transfer.h"

#include <QFile>
#include <QFileInfo>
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
    // Lines end with CR LF, LF or CR; one pass over the text, and room for every line made
    // ahead, so a long list loads in time proportional to its length.
    const QString text = QString::fromUtf8(*bytes);
    vb::Collection<QString> &list = WatchLists[index];
    list.Clear();
    list.Reserve(int(text.count(u'\n') + 1));
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    for (qsizetype start = 0, i = 0; i <= size; ++i) {
        if (i < size && chars[i] != u'\n' && chars[i] != u'\r') continue;
        if (i > start) {
            const QString line(chars + start, i - start);
            list.AddNew(line, line);
        }
        if (i + 1 < size && chars[i] == u'\r' && chars[i + 1] == u'\n') ++i;
        start = i + 1;
    }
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
    if ((index != Include && index != Exclude) || pattern.isEmpty()) return false;
    return WatchLists[index].AddNew(pattern, pattern);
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
