#include "base/text.h"

#include "base/errors.h"

namespace vb {
namespace {

Qt::CaseSensitivity sensitivity(Compare mode) {
    return mode == Compare::Text ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

} // namespace

int StrComp(const QString &a, const QString &b, Compare mode) {
    const int c = QString::compare(a, b, sensitivity(mode));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int InStr(int start, const QString &text, const QString &find, Compare mode) {
    if (start < 1) throw InvalidCallError();
    if (text.isEmpty() || start - 1 > text.size()) return 0;
    if (find.isEmpty()) return start;
    return int(text.indexOf(find, start - 1, sensitivity(mode))) + 1;
}

int InStrRev(const QString &text, const QString &find, int start, Compare mode) {
    if (start == 0 || start < -1) throw InvalidCallError();
    if (start == -1) start = int(text.size());
    if (text.isEmpty() || start > text.size()) return 0;
    if (find.isEmpty()) return start;
    const int last = start - int(find.size());
    if (last < 0) return 0;
    return int(text.lastIndexOf(find, last, sensitivity(mode))) + 1;
}

QString Replace(const QString &text, const QString &find, const QString &with, int start, int count,
                Compare mode) {
    if (start < 1 || count < -1) throw InvalidCallError();
    if (start > text.size()) return QString();
    const QString rest = text.mid(start - 1);
    if (find.isEmpty() || count == 0) return rest;
    const Qt::CaseSensitivity cs = sensitivity(mode);
    QString out;
    qsizetype from = 0;
    for (int done = 0; count == -1 || done < count; ++done) {
        const qsizetype at = rest.indexOf(find, from, cs);
        if (at < 0) break;
        out += QStringView(rest).mid(from, at - from);
        out += with;
        from = at + find.size();
    }
    out += QStringView(rest).mid(from);
    return out;
}

QString LTrim(const QString &s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    return s.mid(i);
}

QString RTrim(const QString &s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    return s.left(n);
}

QString Trim(const QString &s) {
    return LTrim(RTrim(s));
}

} // namespace vb
