#include "base/datetime.h"
#include "base/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vb;
using namespace Qt::StringLiterals;

namespace {

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

} // namespace

TEST(DateSerial, CountsDaysSinceTheEpochWithTimeAsFraction) {
    struct Case {
        QDateTime dt;
        double serial;
    };
    const Case cases[] = {
        {at(1899, 12, 30), 0},          {at(1899, 12, 31), 1},          {at(1900, 1, 1), 2},
        {at(1900, 3, 1), 61},           {at(2023, 7, 16, 12), 45123.5}, {at(2024, 1, 31, 6), 45322.25},
        {at(2000, 1, 1, 18), 36526.75}, {at(1899, 12, 29, 6), -1.25},   {at(1899, 12, 28, 18), -2.75},
        {at(100, 1, 1), -657434},       {at(100, 1, 1, 12), -657434.5}, {at(9999, 12, 31), 2958465},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dt.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(ToDateSerial(c.dt), c.serial);
        EXPECT_EQ(FromDateSerial(c.serial), c.dt);
    }
}

TEST(DateSerial, RoundsToTheMillisecond) {
    const QDateTime t = at(2024, 2, 29, 23, 59, 59, 999);
    EXPECT_EQ(FromDateSerial(ToDateSerial(t)), t);
    // Just under midnight rounds up into the next day.
    EXPECT_EQ(FromDateSerial(45000.9999999999), at(2023, 3, 16));
    // A negative serial with no whole part is the epoch day itself.
    EXPECT_EQ(FromDateSerial(-0.5), at(1899, 12, 30, 12));
}

TEST(DateSerial, OutOfRangeIsAnError) {
    for (double s : {-657435.0, 2958466.0, std::nan("")}) {
        SCOPED_TRACE(testing::Message() << s);
        EXPECT_THROW(FromDateSerial(s), OverflowError);
    }
}

TEST(DateSerial, SecondsSinceMidnight) {
    EXPECT_DOUBLE_EQ(SecondsSinceMidnight(at(2024, 1, 1)), 0);
    EXPECT_DOUBLE_EQ(SecondsSinceMidnight(at(2024, 1, 1, 1, 2, 3, 250)), 3723.25);
}

TEST(FormatDate, LettersGiveFieldsAndCountsGiveDigits) {
    const QDateTime t = at(2024, 3, 5, 7, 8, 9);
    struct Case {
        const char16_t *pattern, *text;
    };
    const Case cases[] = {
        {u"yymmddhhnnss", u"240305070809"},
        {u"yyyymmdd", u"20240305"},
        {u"yyyy-mm-dd hh:nn:ss", u"2024-03-05 07:08:09"},
        {u"d.m.yy h:n:s", u"5.3.24 7:8:9"},
        {u"hh:mm", u"07:08"},
        {u"hhmm", u"0708"},
        {u"dd.mm.yyyy hh:mm:ss", u"05.03.2024 07:08:09"},
        {u"mm:ss", u"08:09"},
        {u"mmdd", u"0305"},
        {u"y", u"65"},
        {u"YYYYMMDD", u"20240305"},
        {u"\\h\\m \"yy\" hh", u"hm yy 07"},
        {u"[yy]", u"[24]"},
        {u"", u""},
    };
    for (const Case &c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        SCOPED_TRACE(pattern.toStdString());
        EXPECT_EQ(FormatDate(t, pattern), QString::fromUtf16(c.text));
    }
}

TEST(FormatDate, TwoDigitYearAndPadding) {
    EXPECT_EQ(FormatDate(at(2009, 12, 31, 23, 59, 58), u"yymmddhhnnss"_s), u"091231235958"_s);
    EXPECT_EQ(FormatDate(at(1999, 1, 1), u"yyyymmdd"_s), u"19990101"_s);
    EXPECT_EQ(FormatDate(at(2000, 1, 1), u"yy"_s), u"00"_s);
}
