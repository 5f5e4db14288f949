#include "wmp-plugin/host/media_attributes.h"

#include "platform/desktop/bus_values.h"

#include <QUrl>

namespace wmp {
namespace {

namespace bus = desktop::bus;

QString Capped(const QString &s) {
    return s.left(kMaxAttributeChars);
}

// A text value; wrong types give nothing.
QString Text(const QVariantMap &m, const char *key) {
    return Capped(bus::Text(m.value(QLatin1String(key))).value_or(QString()));
}

// A list of texts joined with "; " (a single text is taken too, as some players send one).
QString List(const QVariantMap &m, const char *key) {
    const QStringList items = bus::TextList(m.value(QLatin1String(key))).value_or(QStringList());
    return Capped(items.mid(0, kMaxListEntries).join(QStringLiteral("; ")));
}

QString Year(const QVariantMap &m) {
    const QString date = Text(m, "xesam:contentCreated");
    const QString year = date.left(4);
    for (QChar c : year)
        if (!c.isDigit()) return QString();
    return year.size() == 4 ? year : QString();
}

// mpris:length in microseconds as seconds, with no more decimals than it has.
QString Duration(const QVariantMap &m) {
    const qlonglong us = bus::Integer(m.value(QStringLiteral("mpris:length"))).value_or(0);
    if (us <= 0) return QString();
    QString s = QString::number(double(us) / 1e6, 'f', 3);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

QString TrackId(const QVariantMap &m) {
    return bus::TextOrPath(m.value(QStringLiteral("mpris:trackid"))).value_or(QString());
}

} // namespace

MediaItem MediaItemFromMetadata(const QVariantMap &m) {
    MediaItem item;
    const QString url = Text(m, "xesam:url");
    QString title = Text(m, "xesam:title");
    if (title.isEmpty() && !url.isEmpty()) title = Capped(QUrl(url).fileName());
    const struct {
        const char *attribute;
        QString text;
    } values[] = {
        {"artist", List(m, "xesam:artist")},
        {"title", title},
        {"album", Text(m, "xesam:album")},
        {"WM/Genre", List(m, "xesam:genre")},
        {"WM/Year", Year(m)},
        {"WM/Composer", List(m, "xesam:composer")},
        {"WM/AlbumArtist", List(m, "xesam:albumArtist")},
        {"WM/Writer", List(m, "xesam:lyricist")},
        {"Duration", Duration(m)},
    };
    for (const auto &v : values)
        if (!v.text.isEmpty()) item.attributes.insert(QLatin1String(v.attribute), v.text);
    item.identity = {TrackId(m), title, item.attributes.value(QStringLiteral("artist")),
                     item.attributes.value(QStringLiteral("album")), url};
    return item;
}

} // namespace wmp
