#include "wmp-plugin/host/media_attributes.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUrl>

namespace wmp {
namespace {

QVariant Unwrapped(QVariant v) {
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

QString Capped(const QString &s) {
    return s.left(kMaxAttributeChars);
}

// A text value; wrong types give nothing.
QString Text(const QVariantMap &m, const char *key) {
    const QVariant v = Unwrapped(m.value(QLatin1String(key)));
    return v.userType() == QMetaType::QString ? Capped(v.toString()) : QString();
}

// A list of texts joined with "; " (a single text is taken too, as some players send one).
QString List(const QVariantMap &m, const char *key) {
    const QVariant v = Unwrapped(m.value(QLatin1String(key)));
    QStringList items;
    if (v.userType() == QMetaType::QString) {
        items << v.toString();
    } else if (v.userType() == QMetaType::QStringList) {
        items = v.toStringList().mid(0, kMaxListEntries);
    } else if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        if (arg.currentSignature() == QLatin1String("as"))
            items = qdbus_cast<QStringList>(arg).mid(0, kMaxListEntries);
    }
    items.removeAll(QString());
    for (QString &i : items) i = Capped(i);
    return Capped(items.join(QStringLiteral("; ")));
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
    const QVariant v = Unwrapped(m.value(QStringLiteral("mpris:length")));
    qlonglong us = 0;
    switch (v.userType()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        us = v.toLongLong();
        break;
    default:
        return QString();
    }
    if (us <= 0) return QString();
    QString s = QString::number(double(us) / 1e6, 'f', 3);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

QString TrackId(const QVariantMap &m) {
    const QVariant v = Unwrapped(m.value(QStringLiteral("mpris:trackid")));
    if (v.userType() == qMetaTypeId<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
    return v.userType() == QMetaType::QString ? v.toString() : QString();
}

} // namespace

QVariantMap AsVariantMap(const QVariant &raw) {
    const QVariant v = Unwrapped(raw);
    if (v.userType() == QMetaType::QVariantMap) return v.toMap();
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        if (arg.currentSignature() == QLatin1String("a{sv}")) return qdbus_cast<QVariantMap>(arg);
    }
    return {};
}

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
