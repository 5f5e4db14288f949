#include "framework/locale_formats.h"

#include <QLocale>

namespace fw {
namespace {

// The locale's long time pattern without its time-zone field.
QString LongTimePattern(const QLocale &loc) {
    const QString fmt = loc.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : fmt) {
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') continue;
        out.append(c);
    }
    return out.simplified();
}

} // namespace

QString ShortDateText(const QDate &d) {
    return QLocale().toString(d, QLocale::ShortFormat);
}

QString LongTimeText(const QTime &t) {
    const QLocale loc;
    return loc.toString(t, LongTimePattern(loc));
}

QString DateTimeText(const QDateTime &dt) {
    const QTime t = dt.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0) return ShortDateText(dt.date());
    return ShortDateText(dt.date()) + QLatin1Char(' ') + LongTimeText(t);
}

} // namespace fw
