#pragma once
// Dates and times as the user's locale writes them: the short date and the long time
// (hours, minutes, seconds; no time zone).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace fw {

QString ShortDateText(const QDate &d);
QString LongTimeText(const QTime &t);
// The short date and the long time joined by a blank; the date alone at exactly midnight.
QString DateTimeText(const QDateTime &dt);

} // namespace fw
