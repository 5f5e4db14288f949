#pragma once
// What the plug-in publishes for the recorder: the play state and 13 attributes of the
// current media item, as texts under PlayerDataKey in the user's registry.
#include "platform/com/player_interfaces.h"

#include <QString>
#include <QStringList>

namespace wmp {

inline const QString kPlayerDataKey =
    QStringLiteral("Software\\Microsoft\\MediaPlayer\\UIPlugins\\{4DB2DDEA-226A-4791-9F22-D293B7105258}");

// Each text is held in a buffer of this size with its NUL.
constexpr int kValueBufferBytes = 260;

struct Attribute {
    const char *value;     // the registry value
    const char16_t *media; // the media item's attribute
};
// In the order the values are written, after Status.
inline constexpr Attribute kAttributes[] = {
    {"Artist", u"artist"},
    {"Title", u"title"},
    {"Album", u"album"},
    {"Genre", u"WM/Genre"},
    {"Year", u"WM/Year"},
    {"SubTitle", u"WM/SubTitle"},
    {"Composer", u"WM/Composer"},
    {"AlbumArtist", u"WM/AlbumArtist"},
    {"Conductor", u"WM/Conductor"},
    {"Writer", u"WM/Writer"},
    {"Producer", u"WM/Producer"},
    {"Bitrate", u"Bitrate"},
    {"Duration", u"Duration"},
};

// The state word of a playState when all values are published.
QString StateWord(std::int32_t playState);

// The text as it fits its buffer: up to its first NUL, in UTF-8 at most 259 bytes, cut
// before a character that would not fit whole.
QString FitToBuffer(const QString &text);

// Writes Status alone; nothing when PlayerDataKey does not exist.
void WriteStatus(const QString &word);

// Status and the attributes in one write, so a reader never sees two tracks mixed; nothing
// when PlayerDataKey does not exist.
void WritePlayerData(const QString &status, const QStringList &attributes);

} // namespace wmp
