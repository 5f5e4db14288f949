#pragma once
// The one way a song's files are named, by the recorder and by the offline encoder alike: from
// the name template and the song's values, or from a file's own name.
#include "recorder/encoding/song_template.h"

#include <QString>

namespace encoding {

// The name template filled with the song's values and cleaned as a file name: no folder
// levels, no leading dot, no control characters, room for " (n)" and an extension. A
// separator " - " that an empty value leaves at either end, or doubled, goes with it.
QString SongName(const QString &fileTemplate, const SongFields &song, const QString *source = nullptr);

// A file's own name (without extension) made a name by the same rules; "_" when nothing is left.
QString OwnFileName(const QString &name);

// What the log says of a song: "artist - title", the title alone when there is no artist.
QString SongLogText(const QString &artist, const QString &title);

// The song's values as both programs hand them to the names and the encoders (CleanTagValue).
SongFields CleanSongFields(SongFields song);

} // namespace encoding
