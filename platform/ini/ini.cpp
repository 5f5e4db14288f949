#include "platform/ini/ini.h"

#include "platform/ini/ini_document.h"
#include "platform/ini/safe_file.h"

#include <QDebug>
#include <algorithm>
#include <functional>
#include <optional>

namespace ini {

using detail::Document;
using detail::Line;
using detail::Section;
using detail::TrimBlanks;

namespace {

Document load(const QString &file) {
    safefile::ReadResult r = safefile::Read(file);
    return Document::parse(r.status == safefile::ReadStatus::Ok ? std::move(r.data) : QByteArray());
}

QString stripQuotes(const QString &v) {
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// At most size-1 UTF-16 units, never half a surrogate pair.
QString truncated(const QString &s, int size) {
    if (size <= 0) return QString();
    if (s.size() < size) return s;
    qsizetype n = size - 1;
    if (n > 0 && s[n - 1].isHighSurrogate()) --n;
    return s.left(n);
}

// The names as a caller's buffer of size characters holds them, each with its NUL and one
// more NUL at the end: the names that fit whole, then the part of the next one that fits.
QStringList fitted(const QStringList &names, int size) {
    QStringList out;
    qsizetype room = qsizetype(size) - 1;
    for (const QString &n : names) {
        if (n.size() + 1 > room) {
            if (room > 1) out.append(truncated(n, int(room)));
            break;
        }
        out.append(n);
        room -= n.size() + 1;
    }
    return out;
}

bool hasLineBreak(const QString &s) {
    return s.contains(u'\n') || s.contains(u'\r');
}

qsizetype contentEnd(const QByteArray &d, const Line &l) {
    qsizetype e = l.next;
    if (e > l.begin && d[e - 1] == '\n') --e;
    if (e > l.begin && d[e - 1] == '\r') --e;
    return e;
}

// Inserts whole lines at byte offset at, ending the previous last line first if needed.
QByteArray insertLines(const Document &doc, qsizetype at, QByteArray text) {
    QByteArray d = doc.data;
    if (at == d.size() && at > doc.bodyStart && !d.endsWith('\n') && !d.endsWith('\r')) text.prepend(doc.eol);
    d.insert(at, text);
    return d;
}

using Edit = std::function<std::optional<QByteArray>(const Document &)>;

// Read-modify-write under the writers' lock; edit returns the new content, or nothing
// when the file already says what the caller asked for.
bool update(const QString &file, const Edit &edit) {
    if (file.isEmpty()) return false;
    const QString target = safefile::WriteTarget(file);
    safefile::WriteLock lock(target);
    if (!lock.locked()) {
        qWarning() << "INI file cannot be locked for writing:" << target;
        return false;
    }
    safefile::ReadResult r = safefile::Read(target);
    if (r.status == safefile::ReadStatus::Failed) {
        qWarning() << "INI file cannot be read, so it is not changed:" << target;
        return false;
    }
    const Document doc = Document::parse(std::move(r.data));
    std::optional<QByteArray> out = edit(doc);
    if (!out) return true;
    // A first line that now starts with U+FEFF (a name that begins with it), or with the bytes
    // of a UTF-16 mark, would read as the file's byte-order mark; a mark of its own keeps that
    // line as written.
    if (doc.encoding == Document::Encoding::Utf8 && doc.bodyStart == 0 &&
        (out->startsWith("\xEF\xBB\xBF") || out->startsWith("\xFF\xFE") || out->startsWith("\xFE\xFF")))
        out->prepend("\xEF\xBB\xBF");
    *out = doc.encoded(*out);
    QString error;
    if (!safefile::Replace(target, *out, 0666, &error)) {
        qWarning().noquote() << "INI file not written:" << error;
        return false;
    }
    return true;
}

QStringList sectionNames(const Document &doc) {
    QStringList names;
    for (qsizetype i = 1; i < doc.sections.size(); ++i) {
        const QString n = doc.name(doc.lines[doc.sections[i].header]);
        if (!n.isEmpty()) names.append(n);
    }
    return names;
}

QStringList keyNames(const Document &doc, const QString &section) {
    QStringList names;
    const Section *s = doc.findSection(TrimBlanks(section));
    if (!s) return names;
    for (int i = s->first; i < s->end; ++i)
        if (doc.lines[i].kind == Line::Kind::Entry) names.append(doc.name(doc.lines[i]));
    return names;
}

QString valueOf(const Document &doc, const Section *s, const QString &key, const QString &defaultValue,
                int size) {
    if (s) {
        const int i = doc.findKey(*s, TrimBlanks(key));
        if (i >= 0 && doc.lines[i].hasValue) return truncated(stripQuotes(doc.value(doc.lines[i])), size);
    }
    return truncated(defaultValue, size);
}

bool isAscii(const QString &s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString GetString(const QString &file, const QString &section, const QString &key,
                  const QString &defaultValue, int size) {
    const Document doc = load(file);
    return valueOf(doc, doc.findSection(TrimBlanks(section)), key, defaultValue, size);
}

int GetInt(const QString &file, const QString &section, const QString &key, int defaultValue) {
    const QString text = GetString(file, section, key, QString());
    if (text.isEmpty()) return defaultValue;
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() <= u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    std::uint32_t v = 0; // overlong numbers wrap around, as the platform's conversion does
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        v = v * 10u + std::uint32_t(text[i].unicode() - u'0');
    if (negative) v = 0u - v;
    return static_cast<int>(v);
}

QStringList SectionNames(const QString &file) {
    return sectionNames(load(file));
}

QStringList SectionNames(const QString &file, int size) {
    return fitted(SectionNames(file), size);
}

QStringList KeyNames(const QString &file, const QString &section) {
    return keyNames(load(file), section);
}

QStringList KeyNames(const QString &file, const QString &section, int size) {
    return fitted(KeyNames(file, section), size);
}

bool WriteString(const QString &file, const QString &section, const QString &key, const QString &value) {
    const QString sec = TrimBlanks(section);
    const QString k = TrimBlanks(key);
    // Names that the file could not give back as written are refused.
    if (hasLineBreak(sec) || hasLineBreak(k) || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';'))
        return false;
    // A value is one line: what follows a line break would read back as other entries.
    qsizetype cut = 0;
    while (cut < value.size() && value[cut] != u'\r' && value[cut] != u'\n') ++cut;
    const QByteArray v = TrimBlanks(value.left(cut)).toUtf8();
    const QByteArray entry = k.toUtf8() + '=' + v;

    return update(file, [&](const Document &doc) -> std::optional<QByteArray> {
        const Section *s = doc.findSection(sec);
        if (!s) {
            const QByteArray text = '[' + sec.toUtf8() + ']' + doc.eol + entry + doc.eol;
            return insertLines(doc, doc.data.size(), text);
        }
        const int i = doc.findKey(*s, k);
        if (i < 0) return insertLines(doc, doc.insertPoint(*s), entry + doc.eol);
        const Line &l = doc.lines[i];
        if (l.hasValue && doc.data.mid(l.valueBegin, l.valueEnd - l.valueBegin) == v) return std::nullopt;
        // The key keeps its spelling and indentation; the rest of its line becomes "=value".
        QByteArray d = doc.data;
        d.replace(l.nameEnd, contentEnd(d, l) - l.nameEnd, '=' + v);
        return d;
    });
}

Snapshot::Snapshot(const QString &file) : doc_(std::make_unique<Document>(load(file))) {
    for (qsizetype i = doc_->sections.size() - 1; i >= 1; --i) {
        const QString n = doc_->name(doc_->lines[doc_->sections[i].header]);
        if (!isAscii(n)) onlyAscii_ = false;
        firstSection_.insert(n.toCaseFolded(), int(i));
    }
}

Snapshot::~Snapshot() = default;

QString Snapshot::GetString(const QString &section, const QString &key, const QString &defaultValue,
                            int size) const {
    const QString name = TrimBlanks(section);
    const Section *s = nullptr;
    if (name.isEmpty() || !onlyAscii_ || !isAscii(name)) {
        s = doc_->findSection(name); // names that compare beyond ASCII rules are looked for in order
    } else if (const auto it = firstSection_.constFind(name.toCaseFolded()); it != firstSection_.constEnd()) {
        s = &doc_->sections[*it];
    }
    return valueOf(*doc_, s, key, defaultValue, size);
}

QStringList Snapshot::SectionNames(int size) const {
    return fitted(sectionNames(*doc_), size);
}

bool DeleteKey(const QString &file, const QString &section, const QString &key) {
    const QString sec = TrimBlanks(section);
    const QString k = TrimBlanks(key);
    return update(file, [&](const Document &doc) -> std::optional<QByteArray> {
        const Section *s = doc.findSection(sec);
        if (!s) return std::nullopt;
        QByteArray d = doc.data;
        bool changed = false;
        for (int i = s->end - 1; i >= s->first; --i) {
            const Line &l = doc.lines[i];
            if (l.kind == Line::Kind::Entry && doc.isNamed(l, k)) {
                d.remove(l.begin, l.next - l.begin);
                changed = true;
            }
        }
        return changed ? std::optional<QByteArray>(d) : std::nullopt;
    });
}

bool DeleteSection(const QString &file, const QString &section) {
    const QString sec = TrimBlanks(section);
    return update(file, [&](const Document &doc) -> std::optional<QByteArray> {
        QByteArray d = doc.data;
        bool changed = false;
        for (qsizetype j = doc.sections.size() - 1; j >= 0; --j) {
            const Section &s = doc.sections[j];
            const bool match =
                sec.isEmpty() ? s.header < 0 : s.header >= 0 && doc.isNamed(doc.lines[s.header], sec);
            if (!match) continue;
            const qsizetype from = s.header >= 0 ? doc.lines[s.header].begin : doc.bodyStart;
            const qsizetype to = s.end < doc.lines.size() ? doc.lines[s.end].begin : d.size();
            if (to > from) {
                d.remove(from, to - from);
                changed = true;
            }
        }
        return changed ? std::optional<QByteArray>(d) : std::nullopt;
    });
}

} // namespace ini
