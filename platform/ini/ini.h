#pragma once
// Private-profile INI files with the classic semantics: case-insensitive names, blanks
// trimmed, one pair of surrounding quotes removed, truncation at size-1, section and key
// lists in file order, a nameless leading section, in-place atomic writes.
#include <QString>
#include <QStringList>

namespace ini {

// GetPrivateProfileString. An empty section name addresses the nameless leading section.
// size: the caller's buffer in characters (result holds at most size-1 characters).
QString GetString(const QString &file, const QString &section, const QString &key,
                  const QString &defaultValue, int size = 32768);
// GetPrivateProfileInt: leading signed decimal digits of the value, else the default.
int GetInt(const QString &file, const QString &section, const QString &key, int defaultValue);
// Section names / key names of a section, in file order.
QStringList SectionNames(const QString &file);
QStringList KeyNames(const QString &file, const QString &section);
// WritePrivateProfileString: creates file, section and key as needed; keeps the rest of the
// file byte for byte. Returns false (file untouched) when the write cannot be done.
bool WriteString(const QString &file, const QString &section, const QString &key, const QString &value);
bool DeleteKey(const QString &file, const QString &section, const QString &key);
bool DeleteSection(const QString &file, const QString &section);

} // namespace ini
