#include "base/datetime.h"

#include "base/errors.h"

#include <QLocale>
#include <cmath>

namespace vb {
namespace {

constexpr qint64 kMsPerDay = 86400000;

QDate epoch() {
    return QDate(1899, 12, 30);
}

// The date and time tokens of a pattern; literal text between them is copied.
enum class Field { None, Year, Month, Day, Hour, Minute, Second };

QString padded(int value, int digits) {
    return QString::number(value).rightJustified(digits, u'0');
}

} // namespace

double ToDateSerial(const QDateTime &local) {
    const double days = double(epoch().daysTo(local.date()));
    const double frac = double(local.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Before the epoch the whole part counts days back while the fraction still runs forward.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime FromDateSerial(double serial) {
    if (!(serial > -657435.0 && serial < 2958466.0)) throw OverflowError();
    const double whole = std::trunc(serial);
    qint64 days = qint64(whole);
    qint64 ms = std::llround(std::fabs(serial - whole) * double(kMsPerDay));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += serial < 0 ? -1 : 1;
    }
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double SecondsSinceMidnight(const QDateTime &local) {
    return double(local.time().msecsSinceStartOfDay()) / 1000.0;
}

QString FormatDate(const QDateTime &dt, const QString &pattern) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    const QLocale locale = QLocale::system();
    const qsizetype n = pattern.size();

    // "m" means minutes right after an hour or right before a second, else the month.
    auto nextField = [&](qsizetype from) {
        for (qsizetype j = from; j < n; ++j) {
            const QChar c = pattern[j].toLower();
            if (c == u's') return Field::Second;
            if (QStringLiteral("ymdhn").contains(c)) return Field::None;
        }
        return Field::None;
    };

    QString out;
    Field last = Field::None;
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == u'\\' && i + 1 < n) {
            out += pattern[i + 1];
            i += 2;
            continue;
        }
        if (c == u'"') {
            const qsizetype close = pattern.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            out += QStringView(pattern).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (!QStringLiteral("ymdhns").contains(lc)) {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && pattern[i + run].toLower() == lc) ++run;

        if (lc == u'y') {
            // Longest first: "yyyy" four-digit year, "yy" two-digit year, "y" day of the year.
            const int take = run >= 4 ? 4 : (run >= 2 ? 2 : 1);
            if (take == 4)
                out += padded(d.year(), 4);
            else if (take == 2)
                out += padded(d.year() % 100, 2);
            else
                out += QString::number(d.dayOfYear());
            last = Field::Year;
            i += take;
            continue;
        }
        if (lc == u'm') {
            const int take = int(qMin<qsizetype>(run, 4));
            const bool minutes = take <= 2 && (last == Field::Hour || nextField(i + take) == Field::Second);
            if (minutes) {
                out += padded(t.minute(), take);
                last = Field::Minute;
            } else {
                if (take <= 2)
                    out += padded(d.month(), take);
                else
                    out +=
                        locale.monthName(d.month(), take == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                last = Field::Month;
            }
            i += take;
            continue;
        }
        if (lc == u'd') {
            const int take = int(qMin<qsizetype>(run, 4));
            if (take <= 2)
                out += padded(d.day(), take);
            else
                out += locale.dayName(d.dayOfWeek(), take == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            last = Field::Day;
            i += take;
            continue;
        }
        // h, n, s: one letter without a leading zero, two with.
        const int take = int(qMin<qsizetype>(run, 2));
        const int value = lc == u'h' ? t.hour() : (lc == u'n' ? t.minute() : t.second());
        out += padded(value, take);
        last = lc == u'h' ? Field::Hour : (lc == u'n' ? Field::Minute : Field::Second);
        i += take;
    }
    return out;
}

} // namespace vb
