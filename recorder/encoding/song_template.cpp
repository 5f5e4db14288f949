#include "recorder/encoding/song_template.h"

#include "base/text.h"

namespace encoding {

QString FillTemplate(const QString &templ, const SongFields &song, const QString *source) {
    QString s = vb::ReplaceText(templ, QStringLiteral("%Artist%"), song.Artist);
    s = vb::ReplaceText(s, QStringLiteral("%Title%"), song.Title);
    s = vb::ReplaceText(s, QStringLiteral("%Album%"), song.Album);
    s = vb::ReplaceText(s, QStringLiteral("%Station%"), song.Station);
    s = vb::ReplaceText(s, QStringLiteral("%Genre%"), song.Station);
    return source ? vb::ReplaceText(s, QStringLiteral("%Source%"), *source) : s;
}

SongFields WithoutSeparators(SongFields song) {
    for (QString *v : {&song.Station, &song.Artist, &song.Album, &song.Title}) {
        v->replace(QLatin1Char('/'), QLatin1Char('_'));
        v->replace(QLatin1Char('\\'), QLatin1Char('_'));
    }
    return song;
}

QString CleanTagValue(QString value) {
    value.replace(QLatin1Char('"'), QLatin1Char('\''));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace encoding
