#include "recorder/engine/watch_lists.h"

#include "base/like.h"
#include "framework/app_globals.h"
#include "framework/hardcore_tools.h"
#include "recorder/engine/transfer.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace engine {

QString WatchListSet::ListFile(int index) {
    return fw::app().Paths[fw::LogFilePath] +
           (index == Include ? QStringLiteral("/Include.txt") : QStringLiteral("/Exclude.txt"));
}

bool WatchListSet::LoadWatchList(int index) {
    if (index != Include && index != Exclude) return false;
    QFile f(ListFile(index));
    if (!f.open(QIODevice::ReadOnly)) return false;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(lineEnd);
    vb::Collection<QString> &list = WatchLists[index];
    list.Clear();
    for (const QString &line : lines) {
        QCoreApplication::processEvents();
        if (!line.isEmpty()) AddEntry(index, line);
    }
    return true;
}

bool WatchListSet::SaveWatchList(int index) {
    if (index != Include && index != Exclude) return false;
    QSaveFile f(ListFile(index));
    if (!f.open(QIODevice::WriteOnly)) return false;
    const vb::Collection<QString> &list = WatchLists[index];
    for (int i = 1; i <= list.Count(); ++i) f.write((list.Item(i) + QStringLiteral("\r\n")).toUtf8());
    return f.commit();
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
