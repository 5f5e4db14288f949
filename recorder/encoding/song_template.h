#pragma once
// The song-name placeholders: %Artist% %Title% %Album% %Station% %Genre% (the station) and,
// in the recorder, %Source%.
#include <QString>

namespace encoding {

// The song values the templates and the encoder commands use.
struct SongFields {
    QString Station;
    QString Artist;
    QString Album;
    QString Title;
};

// Replaces, ignoring case and in this order, %Artist% %Title% %Album% %Station% %Genre% and,
// when source is given, %Source%; each works on the result of the one before. Without a
// source (the offline encoder) "%Source%" stays in the text.
QString FillTemplate(const QString &templ, const SongFields &song, const QString *source = nullptr);

// The values with "/" and "\" made "_": used inside a folder template, a value never adds a
// folder level.
SongFields WithoutSeparators(SongFields song);

// A value read from a file, cleaned as the offline encoder's names and tags are: every
// double quote becomes an apostrophe, every CR and LF a blank.
QString CleanTagValue(QString value);

} // namespace encoding
