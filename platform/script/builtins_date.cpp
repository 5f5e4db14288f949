// Date and time functions over date serials.
#include "platform/script/builtins.h"

#include "platform/script/dates.h"
#include "platform/script/numbers.h"
#include "platform/script/script_error.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace script {

namespace {

Value dateValue(double serial) {
    if (!dates::validSerial(serial)) throwError(err::Overflow);
    return Value::fromDate(serial);
}

Value fnNow(Engine &, Args &) {
    return Value::fromDate(dates::now());
}
Value fnDate(Engine &, Args &) {
    return Value::fromDate(dates::dayPart(dates::now()));
}
Value fnTime(Engine &, Args &) {
    return Value::fromDate(dates::timePart(dates::now()));
}

Value fnTimer(Engine &, Args &) {
    return Value::fromSingle(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
}

template <int dates::Parts::*Field> Value part(Engine &, Args &a) {
    if (a[0].isNull()) return Value::null();
    return Value::fromInt(dates::split(dateArgument(a[0])).*Field);
}

int firstDayArg(const Args &a, std::size_t i) {
    int first = given(a, i) ? a[i].toLong() : 1;
    if (first == 0) first = 1; // the system's first day: Sunday
    if (first < 1 || first > 7) throwError(err::InvalidCall);
    return first;
}

Value fnWeekday(Engine &, Args &a) {
    if (a[0].isNull()) return Value::null();
    const int first = firstDayArg(a, 1);
    const int w = dates::weekday(dateArgument(a[0]));
    return Value::fromInt((w - first + 7) % 7 + 1);
}

Value fnWeekdayName(Engine &, Args &a) {
    const int first = firstDayArg(a, 2);
    const int n = a[0].toLong();
    if (n < 1 || n > 7) throwError(err::InvalidCall);
    const bool abbrev = given(a, 1) && a[1].toBool();
    const int day = (n - 1 + first - 1) % 7; // 0 = Sunday
    static const char *const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    const QString name = QString::fromLatin1(names[day]);
    return Value(abbrev ? name.left(3) : name);
}

Value fnMonthName(Engine &, Args &a) {
    const int m = a[0].toLong();
    if (m < 1 || m > 12) throwError(err::InvalidCall);
    static const char *const names[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
    const QString name = QString::fromLatin1(names[m - 1]);
    return Value(given(a, 1) && a[1].toBool() ? name.left(3) : name);
}

Value fnDateSerial(Engine &, Args &a) {
    return dateValue(dates::fromDate(a[0].toLong(), a[1].toLong(), a[2].toLong()));
}

Value fnTimeSerial(Engine &, Args &a) {
    return dateValue(dates::combine(0, dates::fromTime(a[0].toLong(), a[1].toLong(), a[2].toLong())));
}

Value fnDateValue(Engine &, Args &a) {
    return Value::fromDate(dates::dayPart(dateArgument(a[0])));
}
Value fnTimeValue(Engine &, Args &a) {
    return Value::fromDate(dates::timePart(dateArgument(a[0])));
}

enum class Unit { Year, Quarter, Month, Day, Week, Hour, Minute, Second };

Unit unitOf(const QString &interval, bool forDiff, bool &weekOfYear) {
    const QString i = interval.toLower();
    weekOfYear = false;
    if (i == QLatin1String("yyyy")) return Unit::Year;
    if (i == QLatin1String("q")) return Unit::Quarter;
    if (i == QLatin1String("m")) return Unit::Month;
    if (i == QLatin1String("y") || i == QLatin1String("d")) return Unit::Day;
    if (i == QLatin1String("w")) return forDiff ? Unit::Week : Unit::Day;
    if (i == QLatin1String("ww")) {
        weekOfYear = true;
        return Unit::Week;
    }
    if (i == QLatin1String("h")) return Unit::Hour;
    if (i == QLatin1String("n")) return Unit::Minute;
    if (i == QLatin1String("s")) return Unit::Second;
    throwError(err::InvalidCall);
}

Value fnDateAdd(Engine &, Args &a) {
    bool weekOfYear = false;
    const Unit unit = unitOf(textArg(a, 0), false, weekOfYear);
    if (a[2].isNull()) return Value::null();
    const double n = roundHalfEven(a[1].toDouble());
    const double serial = dateArgument(a[2]);
    if (std::fabs(n) > 1e7 * (unit >= Unit::Hour ? 86400 : 1)) throwError(err::InvalidCall);
    const double day = dates::dayPart(serial), time = dates::timePart(serial);
    switch (unit) {
    case Unit::Year:
    case Unit::Quarter:
    case Unit::Month: {
        const int months = static_cast<int>(n) * (unit == Unit::Year ? 12 : unit == Unit::Quarter ? 3 : 1);
        const dates::Parts p = dates::split(day);
        const int total = p.year * 12 + (p.month - 1) + months;
        const int y = total / 12, m = total % 12 + 1;
        if (y < 100 || y > 9999) throwError(err::InvalidCall);
        const int d = std::min(p.day, QDate(y, m, 1).daysInMonth());
        return dateValue(dates::combine(dates::fromDate(y, m, d), time));
    }
    case Unit::Day:
        return dateValue(dates::combine(day + n, time));
    case Unit::Week:
        return dateValue(dates::combine(day + 7 * n, time));
    default: {
        const double secs = unit == Unit::Hour ? 3600 : unit == Unit::Minute ? 60 : 1;
        const double t = time + n * secs / 86400.0;
        return dateValue(dates::combine(day, t));
    }
    }
}

// Whole seconds since the epoch day on a straight line (also before 1899).
double absoluteSeconds(double serial) {
    return dates::dayPart(serial) * 86400.0 + std::nearbyint(dates::timePart(serial) * 86400.0);
}

Value fnDateDiff(Engine &, Args &a) {
    bool weekOfYear = false;
    const Unit unit = unitOf(textArg(a, 0), true, weekOfYear);
    if (a[1].isNull() || a[2].isNull()) return Value::null();
    const double s1 = dateArgument(a[1]), s2 = dateArgument(a[2]);
    const dates::Parts p1 = dates::split(s1), p2 = dates::split(s2);
    const double d1 = dates::dayPart(s1), d2 = dates::dayPart(s2);
    double r = 0;
    switch (unit) {
    case Unit::Year:
        r = p2.year - p1.year;
        break;
    case Unit::Quarter:
        r = (p2.year * 4 + (p2.month - 1) / 3) - (p1.year * 4 + (p1.month - 1) / 3);
        break;
    case Unit::Month:
        r = (p2.year * 12 + p2.month) - (p1.year * 12 + p1.month);
        break;
    case Unit::Day:
        r = d2 - d1;
        break;
    case Unit::Week:
        if (weekOfYear) {
            // Calendar weeks: the number of first days of the week crossed.
            const int first = firstDayArg(a, 3);
            const auto weekStart = [&](double d) {
                const int w = dates::weekday(d);
                return d - ((w - first + 7) % 7);
            };
            r = (weekStart(d2) - weekStart(d1)) / 7;
        } else {
            r = std::trunc((d2 - d1) / 7);
        }
        break;
    default: {
        const double unitSecs = unit == Unit::Hour ? 3600 : unit == Unit::Minute ? 60 : 1;
        r = std::floor(absoluteSeconds(s2) / unitSecs) - std::floor(absoluteSeconds(s1) / unitSecs);
        break;
    }
    }
    if (std::fabs(r) > 2147483647.0) throwError(err::Overflow);
    return Value::fromLong(static_cast<std::int32_t>(r));
}

Value fnFormatDateTime(Engine &, Args &a) {
    if (a[0].isNull()) throwError(err::InvalidUseOfNull);
    const double serial = dateArgument(a[0]);
    const int format = given(a, 1) ? a[1].toLong() : 0;
    const dates::Parts p = dates::split(serial);
    switch (format) {
    case 0:
        return Value(dates::format(serial));
    case 1: {
        const QDate d(p.year, p.month, p.day);
        return Value(QLocale(QLocale::English, QLocale::UnitedStates)
                         .toString(d, QStringLiteral("dddd, MMMM d, yyyy")));
    }
    case 2:
        return Value(dates::format(dates::dayPart(serial)));
    case 3:
        return Value(dates::formatTime(serial));
    case 4:
        return Value(QStringLiteral("%1:%2")
                         .arg(p.hour, 2, 10, QLatin1Char('0'))
                         .arg(p.minute, 2, 10, QLatin1Char('0')));
    default:
        throwError(err::InvalidCall);
    }
}

} // namespace

void addDateBuiltins(std::vector<Builtin> &t) {
    t.insert(t.end(), {
                          {"now", 0, 0, fnNow},
                          {"date", 0, 0, fnDate},
                          {"time", 0, 0, fnTime},
                          {"timer", 0, 0, fnTimer},
                          {"year", 1, 1, part<&dates::Parts::year>},
                          {"month", 1, 1, part<&dates::Parts::month>},
                          {"day", 1, 1, part<&dates::Parts::day>},
                          {"hour", 1, 1, part<&dates::Parts::hour>},
                          {"minute", 1, 1, part<&dates::Parts::minute>},
                          {"second", 1, 1, part<&dates::Parts::second>},
                          {"weekday", 1, 2, fnWeekday},
                          {"weekdayname", 1, 3, fnWeekdayName},
                          {"monthname", 1, 2, fnMonthName},
                          {"dateserial", 3, 3, fnDateSerial},
                          {"timeserial", 3, 3, fnTimeSerial},
                          {"datevalue", 1, 1, fnDateValue},
                          {"timevalue", 1, 1, fnTimeValue},
                          {"dateadd", 3, 3, fnDateAdd},
                          {"datediff", 3, 5, fnDateDiff},
                          {"formatdatetime", 1, 2, fnFormatDateTime},
                      });
}

} // namespace script
