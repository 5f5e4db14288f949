#pragma once
// Date serials of the script language (days since 30 December 1899, the time of day as the
// fraction; before that day the fraction still counts forward from midnight), their parts,
// their text form and the texts CDate reads.
#include <QString>

namespace script::dates {

struct Parts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// The serial of a date; month and day outside their ranges carry over (month 13 is January
// of the next year, day 0 the last day of the month before), as DateSerial does.
double fromDate(int year, int month, int day);
// Fraction of a day for a time; hours, minutes and seconds carry over as TimeSerial does.
double fromTime(int hour, int minute, int second);
// Joins a day serial and a time fraction (the time counts forward also before 1899).
double combine(double daySerial, double timeFraction);
double dayPart(double serial);  // the whole days, toward zero
double timePart(double serial); // the time of day, 0 <= t < 1
Parts split(double serial);     // rounded to the second
// 1 = Sunday .. 7 = Saturday.
int weekday(double serial);
bool validSerial(double serial); // years 100 to 9999

// The text of a date as CStr gives it: "7/16/2023 12:00:00 PM", the date alone at
// midnight, the time alone on day 0.
QString format(double serial);
// The time of day alone: "12:00:00 PM".
QString formatTime(double serial);
// Reads a date or time text ("2023-07-16 12:00", "7/16/2023", "16.07.2023", "16 Jul 2023",
// "12:30:00 PM"); false when the text is not a date.
bool parse(const QString &text, double &serial);

double now();

} // namespace script::dates
