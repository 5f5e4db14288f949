// MPRIS metadata as the attributes of the host's media item.
#include "wmp-plugin/host/media_attributes.h"

#include <QDBusObjectPath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using wmp::MediaItemFromMetadata;

namespace {

TEST(MediaItem, MapsTheMetadataJoiningListsAndCheckingTypes) {
    const QVariantMap full{
        {u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(u"/track/1"_s))},
        {u"xesam:artist"_s, QStringList{u"Ann"_s, QString(), u"Bob"_s}},
        {u"xesam:title"_s, u"Song"_s},
        {u"xesam:album"_s, u"Record"_s},
        {u"xesam:genre"_s, QStringList{u"Jazz"_s, u"Soul"_s}},
        {u"xesam:contentCreated"_s, u"1999-05-01T00:00:00"_s},
        {u"xesam:composer"_s, QStringList{u"Cy"_s}},
        {u"xesam:albumArtist"_s, u"Dee"_s}, // a single text where a list belongs is taken
        {u"xesam:lyricist"_s, QStringList{u"Eve"_s}},
        {u"mpris:length"_s, qlonglong(215500000)},
        {u"xesam:url"_s, u"file:///music/a.flac"_s},
    };
    const wmp::MediaItem item = MediaItemFromMetadata(full);
    const QMap<QString, QString> want{
        {u"artist"_s, u"Ann; Bob"_s},     {u"title"_s, u"Song"_s},    {u"album"_s, u"Record"_s},
        {u"WM/Genre"_s, u"Jazz; Soul"_s}, {u"WM/Year"_s, u"1999"_s},  {u"WM/Composer"_s, u"Cy"_s},
        {u"WM/AlbumArtist"_s, u"Dee"_s},  {u"WM/Writer"_s, u"Eve"_s}, {u"Duration"_s, u"215.5"_s}};
    EXPECT_EQ(item.attributes, want);
    EXPECT_EQ(item.identity,
              (QStringList{u"/track/1"_s, u"Song"_s, u"Ann; Bob"_s, u"Record"_s, u"file:///music/a.flac"_s}));
}

TEST(MediaItem, WrongTypesAreDroppedAndTheTitleFallsBackToTheFileName) {
    const QVariantMap odd{
        {u"xesam:title"_s, qlonglong(7)},
        {u"xesam:artist"_s, qlonglong(1)},
        {u"xesam:album"_s, QStringList{u"not a text"_s}},
        {u"xesam:contentCreated"_s, u"May 1999"_s},
        {u"mpris:length"_s, u"215"_s},
        {u"xesam:url"_s, u"http://radio.example/live/Morning%20Show.mp3?x=1"_s},
    };
    const wmp::MediaItem item = MediaItemFromMetadata(odd);
    EXPECT_EQ(item.attributes, (QMap<QString, QString>{{u"title"_s, u"Morning Show.mp3"_s}}));
    EXPECT_TRUE(MediaItemFromMetadata({}).empty());
    EXPECT_TRUE(MediaItemFromMetadata({{u"mpris:length"_s, qlonglong(-5)}}).empty());
}

TEST(MediaItem, LengthsAndListsAreCapped) {
    QStringList many;
    for (int i = 0; i < 40; ++i) many << QString::number(i);
    const wmp::MediaItem item =
        MediaItemFromMetadata({{u"xesam:title"_s, QString(5000, u'x')},
                               {u"xesam:genre"_s, many},
                               {u"xesam:artist"_s, QStringList(10, QString(500, u'a'))}});
    EXPECT_EQ(item.attributes.value(u"title"_s).size(), wmp::kMaxAttributeChars);
    EXPECT_EQ(item.attributes.value(u"WM/Genre"_s).split(u"; "_s).size(), wmp::kMaxListEntries);
    EXPECT_EQ(item.attributes.value(u"artist"_s).size(), wmp::kMaxAttributeChars);
}

} // namespace
