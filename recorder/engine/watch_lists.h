#pragma once
// The lists of songs to record (Include, the white list) and to ignore (Exclude, the
// blacklist): wildcard patterns of song names, kept in Include.txt and Exclude.txt in the
// log folder, one pattern per line. Include wins over Exclude.
#include "base/collection.h"
#include "recorder/engine/song_data.h"

#include <QByteArray>
#include <QString>

namespace engine {

enum WatchListIndex { Include = 0, Exclude = 1 };

class WatchListSet {
public:
    // Entries in list order; item = key = the pattern, keys unique ignoring case.
    vb::Collection<QString> WatchLists[2];

    // <LogFilePath>/Include.txt for index 0, <LogFilePath>/Exclude.txt for any other.
    static QString ListFile(int index);

    // Replaces the list by the file's lines (a line equal but for case to an earlier one is
    // dropped). False, with the list unchanged, when the file cannot be opened.
    bool LoadWatchList(int index);
    // Writes the list, each entry followed by CR LF. False on any error, and without writing
    // when the file exists but was not read since it was last changed elsewhere: a list that
    // could not be read, or that was edited outside, is never replaced from memory.
    bool SaveWatchList(int index);
    // Reads the list again when its file changed since it was last read or written here
    // (an edit in the editor, another folder); true when the list was read again. Called
    // before every change, so edits made elsewhere are never lost.
    bool RefreshWatchList(int index);
    // Adds an entry (false when the list holds it already, ignoring case, or index is not 0
    // or 1). The caller saves the list.
    bool AddEntry(int index, const QString &pattern);

    // Whether the song now playing is on the Exclude list and not on the Include list. Its
    // name is the song file template filled as the song would be named when recorded.
    bool IsSongExcluded(const QString &musicFileTemplate, const STATIONANDSONGDATA &live,
                        const QString &sourceName) const;
    // Whether name matches an entry of the list, ignoring case. An entry that is no valid
    // pattern matches nothing.
    bool Matches(int index, const QString &name) const;

private:
    // The file as this program last read or wrote it.
    struct FileState {
        QString path;
        QByteArray content;
        bool known = false;
    };
    bool InSync(int index, const QString &path) const;
    void Remember(int index, const QString &path, const QByteArray &content);
    FileState files_[2];
};

} // namespace engine
