#include "platform/ini/ini_document.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

namespace ini::detail {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

void trimSpan(const QByteArray &d, qsizetype &b, qsizetype &e) {
    while (b < e && isBlank(d[b])) ++b;
    while (e > b && isBlank(d[e - 1])) --e;
}

QString decode(const QByteArray &d, qsizetype b, qsizetype e) {
    // fromUtf8 would drop a U+FEFF that starts a name or value, and the file could no
    // longer give back what was written.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(d.constData() + b, e - b));
}

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

} // namespace

QString TrimBlanks(const QString &s) {
    qsizetype b = 0, e = s.size();
    auto blank = [](QChar c) { return c.unicode() < 0x80 && isBlank(static_cast<char>(c.unicode())); };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

namespace {

// The end of the line that starts at pos: its first CR or LF. A CR, an LF and a CR LF each end
// a line, in any mix, so that no write can join or split the lines it leaves alone.
qsizetype lineEnd(const QByteArray &d, qsizetype pos) {
    const char *p = d.constData();
    for (qsizetype i = pos; i < d.size(); ++i)
        if (p[i] == '\n' || p[i] == '\r') return i;
    return d.size();
}

qsizetype afterLineEnd(const QByteArray &d, qsizetype end) {
    if (end >= d.size()) return d.size();
    if (d[end] == '\r' && end + 1 < d.size() && d[end + 1] == '\n') return end + 2;
    return end + 1;
}

} // namespace

Document Document::parse(QByteArray bytes) {
    Document doc;
    // A UTF-16 file is read as its text; the lines are mapped on its UTF-8 form, and a
    // write gives it back in UTF-16.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        doc.encoding = bytes.startsWith("\xFF\xFE") ? Encoding::Utf16Le : Encoding::Utf16Be;
        QStringDecoder utf16(doc.encoding == Encoding::Utf16Le ? QStringDecoder::Utf16LE
                                                               : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        // Only the file's own mark goes: a U+FEFF after it starts the first name.
        bytes = QString(utf16(QByteArrayView(bytes).sliced(2))).toUtf8();
    }
    doc.data = std::move(bytes);
    const QByteArray &d = doc.data;
    if (doc.encoding == Encoding::Utf8 && d.startsWith("\xEF\xBB\xBF")) doc.bodyStart = 3;
    // New lines get the file's first line end.
    const qsizetype firstEnd = lineEnd(d, doc.bodyStart);
    if (firstEnd < d.size()) {
        const bool crlf = d[firstEnd] == '\r' && firstEnd + 1 < d.size() && d[firstEnd + 1] == '\n';
        doc.eol = crlf ? QByteArray("\r\n") : QByteArray(1, d[firstEnd]);
    }

    doc.sections.append(Section{});
    qsizetype pos = doc.bodyStart;
    while (pos < d.size()) {
        Line l;
        l.begin = pos;
        const qsizetype end = lineEnd(d, pos);
        l.next = afterLineEnd(d, end);
        qsizetype b = pos, e = end;
        trimSpan(d, b, e);
        if (b == e) {
            l.kind = Line::Kind::Blank;
        } else if (d[b] == ';') {
            l.kind = Line::Kind::Comment;
        } else if (d[b] == '[' && d.lastIndexOf(']', e - 1) > b) {
            qsizetype nb = b + 1, ne = d.lastIndexOf(']', e - 1);
            trimSpan(d, nb, ne);
            l.kind = Line::Kind::Section;
            l.nameBegin = nb;
            l.nameEnd = ne;
        } else {
            l.kind = Line::Kind::Entry;
            const void *hit = std::memchr(d.constData() + b, '=', static_cast<size_t>(e - b));
            qsizetype eq = hit ? static_cast<const char *>(hit) - d.constData() : -1;
            qsizetype ne = eq < 0 ? e : eq;
            qsizetype nb = b;
            trimSpan(d, nb, ne);
            l.nameBegin = nb;
            l.nameEnd = ne;
            if (eq >= 0) {
                l.hasValue = true;
                l.valueBegin = eq + 1;
                l.valueEnd = e;
                trimSpan(d, l.valueBegin, l.valueEnd);
            }
        }
        const int index = static_cast<int>(doc.lines.size());
        if (l.kind == Line::Kind::Section) {
            doc.sections.last().end = index;
            doc.sections.append(Section{index, index + 1, index + 1});
        }
        doc.lines.append(std::move(l));
        pos = doc.lines.last().next;
    }
    doc.sections.last().end = static_cast<int>(doc.lines.size());
    return doc;
}

QByteArray Document::encoded(const QByteArray &utf8) const {
    if (encoding == Encoding::Utf8) return utf8;
    QStringEncoder utf16(encoding == Encoding::Utf16Le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                         QStringEncoder::Flag::Stateless);
    const QByteArray bom = encoding == Encoding::Utf16Le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    return bom + QByteArray(utf16(decode(utf8, 0, utf8.size())));
}

const Section *Document::findSection(const QString &name) const {
    if (name.isEmpty()) return &sections.first();
    for (qsizetype i = 1; i < sections.size(); ++i)
        if (isNamed(lines[sections[i].header], name)) return &sections[i];
    return nullptr;
}

int Document::findKey(const Section &s, const QString &key) const {
    for (int i = s.first; i < s.end; ++i)
        if (lines[i].kind == Line::Kind::Entry && isNamed(lines[i], key)) return i;
    return -1;
}

QString Document::name(const Line &l) const {
    return decode(data, l.nameBegin, l.nameEnd);
}

bool Document::isNamed(const Line &l, const QString &asked) const {
    // Names are read many times per file: ASCII names compare without decoding.
    const char *p = data.constData() + l.nameBegin;
    const qsizetype n = l.nameEnd - l.nameBegin;
    const bool ascii = std::all_of(p, p + n, [](char c) { return uchar(c) < 0x80; }) &&
                       std::all_of(asked.begin(), asked.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) return decode(data, l.nameBegin, l.nameEnd).compare(asked, Qt::CaseInsensitive) == 0;
    if (n != asked.size()) return false;
    for (qsizetype i = 0; i < n; ++i)
        if (asciiLower(char16_t(uchar(p[i]))) != asciiLower(asked[i].unicode())) return false;
    return true;
}

QString Document::value(const Line &l) const {
    return decode(data, l.valueBegin, l.valueEnd);
}

qsizetype Document::insertPoint(const Section &s) const {
    qsizetype at = s.header >= 0 ? lines[s.header].next : bodyStart;
    for (int i = s.first; i < s.end; ++i)
        if (lines[i].kind != Line::Kind::Blank) at = lines[i].next;
    return at;
}

} // namespace ini::detail
