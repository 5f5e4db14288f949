#pragma once
// The media item a desktop player announces in its MPRIS metadata, as the attributes the
// player core hands to plug-ins.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace wmp {

// Longest text and most list entries taken from a player; the rest is dropped.
constexpr qsizetype kMaxAttributeChars = 1024;
constexpr qsizetype kMaxListEntries = 16;

struct MediaItem {
    QMap<QString, QString> attributes; // "artist", "title", "WM/Genre", ... only those with text
    // What tells one track from the next: track id, title, artist, album, address. Internet
    // radio keeps its track id while the title changes.
    QStringList identity;
    bool empty() const { return attributes.isEmpty(); }
};

MediaItem MediaItemFromMetadata(const QVariantMap &metadata);

} // namespace wmp
