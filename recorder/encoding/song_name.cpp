#include "recorder/encoding/song_name.h"

#include "base/text.h"
#include "framework/hardcore_tools.h"

#include <utility>

namespace encoding {
namespace {

const QString kSeparator = QStringLiteral(" - ");

// The separators an empty value left behind: "- Title", "Artist -", "A -  - B".
QString WithoutLoneSeparators(QString name) {
    for (;;) {
        const QString before = name;
        name = vb::Trim(name);
        if (name == QLatin1String("-")) name.clear();
        if (name.startsWith(QLatin1String("- "))) name.remove(0, 2);
        if (name.endsWith(QLatin1String(" -"))) name.chop(2);
        name.replace(QStringLiteral(" -  - "), kSeparator);
        if (name == before) return name;
    }
}

} // namespace

QString SongName(const QString &fileTemplate, const SongFields &song, const QString *source) {
    QString name = FillTemplate(fileTemplate, song, source);
    bool emptyValue = false;
    const std::pair<const char *, const QString *> placeholders[] = {
        {"%Artist%", &song.Artist},   {"%Title%", &song.Title},   {"%Album%", &song.Album},
        {"%Station%", &song.Station}, {"%Genre%", &song.Station}, {"%Source%", source}};
    for (const auto &[placeholder, value] : placeholders)
        if (value && value->isEmpty() &&
            fileTemplate.contains(QLatin1String(placeholder), Qt::CaseInsensitive))
            emptyValue = true;
    if (emptyValue) name = WithoutLoneSeparators(name);
    return fw::CleanFileName(name);
}

QString OwnFileName(const QString &name) {
    const QString cleaned = fw::CleanFileName(name);
    return cleaned.isEmpty() ? QStringLiteral("_") : cleaned;
}

QString SongLogText(const QString &artist, const QString &title) {
    return artist.isEmpty() && !title.isEmpty() ? title : artist + kSeparator + title;
}

SongFields CleanSongFields(SongFields song) {
    for (QString *v : {&song.Station, &song.Artist, &song.Album, &song.Title}) *v = CleanTagValue(*v);
    return song;
}

} // namespace encoding
