#pragma once
// Where a song goes: the subfolder its folder template gives (inside the music folder), the
// extension its encoder template writes, and a name no file and no other song of the same
// job has yet ("name (2)", "name (3)", ...).
#include "recorder/encoding/song_template.h"

#include <QSet>
#include <QString>
#include <functional>

namespace encoding {

// The extension the template gives the destination ("%2.mp3" -> ".mp3"), "" when unknown.
QString OutputExtension(const QString &templ);

// A folder path made relative: empty, "." and ".." parts and the root are dropped; no part
// starts with "." or is longer than the file system takes.
QString RelativeFolder(const QString &path);

// The subfolder of a song as a relative path ("" for none): the folder template filled with
// values that cannot add folder levels, cleaned and kept inside the music folder.
QString SongSubfolder(const QString &folderTemplate, const SongFields &song, const QString *source = nullptr);

// Some file folder/name<ext> exists (any folder/name.* when ext is "").
bool NameTaken(const QString &folder, const QString &name, const QString &ext);

// name, else "name (2)", "name (3)", ...: the first one taken() refuses not.
QString UniqueName(const QString &name, const std::function<bool(const QString &)> &taken);

// The destinations given to songs whose encoders have not finished yet: a name is free when
// no file has it and no such song was given it, so jobs running side by side never write the
// same file.
class NamePlan {
public:
    // The free name for name<ext> in folder, now given to this song.
    QString Reserve(const QString &folder, const QString &name, const QString &ext);
    // The song's encoder has ended: folder/name<ext> is left to the file system again.
    void Release(const QString &path);

private:
    QSet<QString> given_; // cleaned folder/name<ext>
};

} // namespace encoding
