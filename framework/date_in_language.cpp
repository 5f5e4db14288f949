#include "framework/date_in_language.h"

#include "framework/localizer.h"

#include <QLocale>

namespace fw {

namespace {

QString MonthWord(int month, bool full) {
    const QString key = (full ? QStringLiteral("monthname%1") : QStringLiteral("month%1")).arg(month);
    QString word = Localizer().Caption(key);
    // A language file without the word keeps the locale's.
    if (word.isEmpty()) word = QLocale().monthName(month, full ? QLocale::LongFormat : QLocale::ShortFormat);
    return word;
}

// The pattern with each "MMM" or "MMMM" run turned into the quoted word of month.
QString PatternWithMonth(const QString &pattern, int month) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        if (!quoted && c == u'M' && run >= 3) {
            QString word = MonthWord(month, run >= 4);
            out += u'\'' + word.replace(u'\'', QStringLiteral("''")) + u'\'';
        } else {
            out += pattern.mid(i, run);
        }
        i += run;
    }
    return out;
}

} // namespace

QString ShortDateInLanguage(const QDate &d) {
    const QLocale locale;
    if (!d.isValid()) return QString();
    return locale.toString(d, PatternWithMonth(locale.dateFormat(QLocale::ShortFormat), d.month()));
}

QDate ReadShortDateInLanguage(const QString &text) {
    const QLocale locale;
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    QDate d = locale.toDate(text, pattern);
    if (d.isValid()) return d;
    for (int month = 1; month <= 12 && !d.isValid(); ++month)
        d = locale.toDate(text, PatternWithMonth(pattern, month));
    return d;
}

} // namespace fw
