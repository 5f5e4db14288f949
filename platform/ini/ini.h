#pragma once
// Private-profile INI files with the classic semantics: case-insensitive names, blanks
// trimmed, one pair of surrounding quotes removed, truncation at size-1, section and key
// lists in file order, a nameless leading section, in-place atomic writes.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace ini {

namespace detail {
struct Document;
}

// GetPrivateProfileString. An empty section name addresses the nameless leading section.
// size: the caller's buffer in characters (result holds at most size-1 characters).
QString GetString(const QString &file, const QString &section, const QString &key,
                  const QString &defaultValue, int size = 32768);
// GetPrivateProfileInt: the value's leading signed decimal digits (0 when it has none); the
// default when the key is missing or its value is empty.
int GetInt(const QString &file, const QString &section, const QString &key, int defaultValue);
// Section names / key names of a section, in file order. A repeated name appears each time;
// a line without "=" names a key that reads as missing; ";" lines are comments.
QStringList SectionNames(const QString &file);
QStringList KeyNames(const QString &file, const QString &section);
// The same lists as a caller's buffer of size characters holds them (every name with a NUL,
// one more NUL at the end): the names that fit whole, then what fits of the next one.
QStringList SectionNames(const QString &file, int size);
QStringList KeyNames(const QString &file, const QString &section, int size);
// WritePrivateProfileString: creates file, section and key as needed; keeps the rest of the
// file byte for byte. Returns false (file untouched) when the write cannot be done.
// A value ends at its first line break. The delete calls return true when there was
// nothing to delete.
bool WriteString(const QString &file, const QString &section, const QString &key, const QString &value);
bool DeleteKey(const QString &file, const QString &section, const QString &key);
bool DeleteSection(const QString &file, const QString &section);

// One reading of a file for many reads: the file is read and parsed once, and each read
// gives what the call of the same name above gives for the file as it was then. A read of a
// file of many sections does not grow with their number.
class Snapshot {
public:
    explicit Snapshot(const QString &file);
    ~Snapshot();
    QString GetString(const QString &section, const QString &key, const QString &defaultValue,
                      int size = 32768) const;
    QStringList SectionNames(int size) const;

private:
    std::unique_ptr<detail::Document> doc_;
    QHash<QString, int> firstSection_; // case-folded name -> index of its first section
    bool onlyAscii_ = true;            // every section name is ASCII: the index gives the first
};

} // namespace ini
