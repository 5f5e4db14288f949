#include "platform/script/dates.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace script::dates {

static const qint64 kEpochJulian = QDate(1899, 12, 30).toJulianDay();

static int fullYear(int year) {
    if (year >= 0 && year < 30) return year + 2000;
    if (year >= 30 && year < 100) return year + 1900;
    return year;
}

double fromDate(int year, int month, int day) {
    year = fullYear(year);
    const int m0 = month - 1;
    year += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    const int m = ((m0 % 12) + 12) % 12 + 1;
    const qint64 first = QDate(year, m, 1).toJulianDay();
    return static_cast<double>(first - kEpochJulian + day - 1);
}

double fromTime(int hour, int minute, int second) {
    return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

double combine(double daySerial, double timeFraction) {
    // A time that carries over into whole days moves the day.
    const double extra = std::floor(timeFraction);
    daySerial += extra;
    timeFraction -= extra;
    return daySerial < 0 ? daySerial - timeFraction : daySerial + timeFraction;
}

double dayPart(double serial) {
    return std::trunc(serial);
}
double timePart(double serial) {
    return std::fabs(serial - std::trunc(serial));
}

Parts split(double serial) {
    double day = dayPart(serial);
    double secs = std::nearbyint(timePart(serial) * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        day += serial < 0 ? -1 : 1;
    }
    const QDate d = QDate::fromJulianDay(kEpochJulian + static_cast<qint64>(day));
    Parts p;
    p.year = d.year();
    p.month = d.month();
    p.day = d.day();
    const int s = static_cast<int>(secs);
    p.hour = s / 3600;
    p.minute = s / 60 % 60;
    p.second = s % 60;
    return p;
}

int weekday(double serial) {
    const qint64 jd = kEpochJulian + static_cast<qint64>(dayPart(serial));
    return QDate::fromJulianDay(jd).dayOfWeek() % 7 + 1;
}

bool validSerial(double serial) {
    return serial >= -657434.0 && serial < 2958466.0;
}

QString formatTime(double serial) {
    const Parts p = split(serial);
    const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(h12)
        .arg(p.minute, 2, 10, QLatin1Char('0'))
        .arg(p.second, 2, 10, QLatin1Char('0'))
        .arg(p.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString format(double serial) {
    const Parts p = split(serial);
    const bool hasTime = p.hour || p.minute || p.second;
    const bool hasDate = dayPart(serial) != 0;
    QString out;
    if (hasDate || !hasTime) out = QStringLiteral("%1/%2/%3").arg(p.month).arg(p.day).arg(p.year);
    if (hasTime) {
        if (!out.isEmpty()) out += u' ';
        out += formatTime(serial);
    }
    return out;
}

static int monthOfName(const QString &name) {
    static const char *const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    if (name.size() < 3) return 0;
    const QString lower = name.toLower();
    for (int i = 0; i < 12; ++i)
        if (lower.startsWith(QLatin1String(names[i]))) return i + 1;
    return 0;
}

static bool validDate(int y, int m, int d) {
    return QDate(fullYear(y), m, d).isValid();
}

static bool parseDatePart(const QString &t, double &day) {
    static const QRegularExpression iso(QStringLiteral("^(\\d{3,4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    static const QRegularExpression numeric(
        QStringLiteral("^(\\d{1,2})([-/.])(\\d{1,2})(?:\\2(\\d{1,4}))?$"));
    static const QRegularExpression dayMonth(
        QStringLiteral("^(\\d{1,2})[ \\-.]+([A-Za-z]{3,})[ \\-.,]+(\\d{1,4})$"));
    static const QRegularExpression monthDay(
        QStringLiteral("^([A-Za-z]{3,})[ \\-.]+(\\d{1,2})[ \\-.,]+(\\d{1,4})$"));
    int y = 0, m = 0, d = 0;
    QRegularExpressionMatch r;
    if ((r = iso.match(t)).hasMatch()) {
        y = r.captured(1).toInt();
        m = r.captured(2).toInt();
        d = r.captured(3).toInt();
    } else if ((r = numeric.match(t)).hasMatch()) {
        const int a = r.captured(1).toInt(), b = r.captured(3).toInt();
        y = r.captured(4).isEmpty() ? QDate::currentDate().year() : r.captured(4).toInt();
        if (r.captured(2) == QLatin1String("."))
            d = a, m = b; // day first with dots
        else
            m = a, d = b;
        if (!validDate(y, m, d) && validDate(y, b, a)) std::swap(m, d);
    } else if ((r = dayMonth.match(t)).hasMatch()) {
        d = r.captured(1).toInt();
        m = monthOfName(r.captured(2));
        y = r.captured(3).toInt();
    } else if ((r = monthDay.match(t)).hasMatch()) {
        m = monthOfName(r.captured(1));
        d = r.captured(2).toInt();
        y = r.captured(3).toInt();
    } else {
        return false;
    }
    if (!validDate(y, m, d)) return false;
    day = fromDate(y, m, d);
    return true;
}

bool parse(const QString &text, double &serial) {
    static const QRegularExpression timeRe(
        QStringLiteral("(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm]?)?$"));
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    double time = 0;
    bool hasTime = false;
    const QRegularExpressionMatch tm = timeRe.match(t);
    if (tm.hasMatch()) {
        int h = tm.captured(1).toInt();
        const int mi = tm.captured(2).toInt(), s = tm.captured(3).toInt();
        const QString ampm = tm.captured(4).toUpper();
        if (!ampm.isEmpty()) {
            if (h < 1 || h > 12) return false;
            if (h == 12) h = 0;
            if (ampm.startsWith(u'P')) h += 12;
        }
        if (h > 23 || mi > 59 || s > 59) return false;
        time = fromTime(h, mi, s);
        hasTime = true;
        t = t.left(tm.capturedStart()).trimmed();
        if (t.endsWith(u'T') || t.endsWith(u',')) t.chop(1);
    }
    double day = 0;
    if (!t.isEmpty() && !parseDatePart(t, day)) return false;
    if (t.isEmpty() && !hasTime) return false;
    serial = combine(day, time);
    return true;
}

double now() {
    const QDateTime n = QDateTime::currentDateTime();
    const QDate d = n.date();
    const QTime t = n.time();
    return combine(static_cast<double>(d.toJulianDay() - kEpochJulian),
                   (t.msecsSinceStartOfDay() / 1000) / 86400.0);
}

} // namespace script::dates
