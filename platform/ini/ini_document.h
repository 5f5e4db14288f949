#pragma once
// One INI file as its bytes and a map of its lines, so that a change rewrites only the
// lines it concerns and every other byte stays as it was.
#include <QByteArray>
#include <QList>
#include <QString>

namespace ini::detail {

struct Line {
    enum class Kind { Blank, Comment, Section, Entry };
    Kind kind = Kind::Blank;
    qsizetype begin = 0;     // first byte of the line
    qsizetype next = 0;      // first byte of the following line (after the line end)
    qsizetype nameBegin = 0; // Section or Entry: the name's bytes, blanks trimmed
    qsizetype nameEnd = 0;
    qsizetype valueBegin = 0; // Entry: the value's bytes, blanks trimmed
    qsizetype valueEnd = 0;
    bool hasValue = false; // Entry: the line has an "="
};

struct Section {
    int header = -1; // line index of "[name]"; -1 for the nameless leading section
    int first = 0;   // lines [first, end) belong to the section
    int end = 0;
};

struct Document {
    enum class Encoding { Utf8, Utf16Le, Utf16Be };
    Encoding encoding = Encoding::Utf8; // of the file; data always holds UTF-8
    QByteArray data;
    qsizetype bodyStart = 0; // after a UTF-8 byte-order mark
    QByteArray eol = "\r\n"; // the file's own line end (LF, CR LF or CR)
    QList<Line> lines;
    QList<Section> sections; // [0] is the nameless leading section

    static Document parse(QByteArray bytes);
    // The file's bytes for data in the file's own encoding.
    QByteArray encoded(const QByteArray &utf8) const;

    // First section of that name (case-insensitive); "" is the nameless leading section.
    const Section *findSection(const QString &name) const;
    // First entry of that key in the section, -1 when none.
    int findKey(const Section &s, const QString &key) const;
    QString name(const Line &l) const;
    // Whether the line's name is asked (case-insensitive).
    bool isNamed(const Line &l, const QString &asked) const;
    QString value(const Line &l) const;
    // Where a new entry of the section goes: after its last line that is not blank.
    qsizetype insertPoint(const Section &s) const;
};

// Blanks around names and values: space, tab, CR, VT, FF and the old end-of-file mark.
QString TrimBlanks(const QString &s);

} // namespace ini::detail
