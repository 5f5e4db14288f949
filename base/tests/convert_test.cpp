#include "base/convert.h"
#include "base/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vb;
using namespace Qt::StringLiterals;

namespace {

const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

} // namespace

TEST(IntegerDivision, TruncatesTowardZero) {
    struct Case {
        std::int64_t a, b, quotient, remainder;
    };
    const Case cases[] = {
        {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1},
        {0, 5, 0, 0}, {1, 3, 0, 1},    {6, 3, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " \\ " << c.b);
        EXPECT_EQ(IntDiv(c.a, c.b), c.quotient);
        EXPECT_EQ(Mod(c.a, c.b), c.remainder);
    }
}

TEST(IntegerDivision, ByZeroIsAnError) {
    EXPECT_THROW(IntDiv(1, 0), DivisionByZeroError);
    EXPECT_THROW(Mod(1, 0), DivisionByZeroError);
    EXPECT_THROW(IntDiv(std::numeric_limits<std::int64_t>::min(), -1), OverflowError);
    EXPECT_EQ(Mod(std::numeric_limits<std::int64_t>::min(), -1), 0);
}

TEST(WholeNumberConversion, RoundsHalvesToEven) {
    struct Case {
        double in;
        int out;
    };
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {-0.5, 0},
        {1.5, 2},
        {2.4, 2},
        {2.6, 3},
        {-2.6, -3},
        {0.49999999999999994, 0},
        {1e-300, 0},
        {7, 7},
        {32766.5, 32766},
        {32767.4, 32767},
        {-32768.5, -32768},
        {-32767.5, -32768},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.in);
        EXPECT_EQ(RoundHalfEven(c.in), double(c.out));
        EXPECT_EQ(CInt(c.in), c.out);
        EXPECT_EQ(CLng(c.in), c.out);
    }
}

TEST(WholeNumberConversion, OutOfRangeOverflows) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {32767.5, 32768.0, -32768.6, -32769.0, nan, inf, -inf}) {
        SCOPED_TRACE(testing::Message() << "Integer " << v);
        EXPECT_THROW(CInt(v), OverflowError);
    }
    for (double v : {2147483647.5, 2147483648.0, -2147483648.6, 1e12, nan, inf}) {
        SCOPED_TRACE(testing::Message() << "Long " << v);
        EXPECT_THROW(CLng(v), OverflowError);
    }
    EXPECT_EQ(CLng(2147483646.5), 2147483646);
    EXPECT_EQ(CLng(-2147483648.5), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(CLng(99999.5), 100000);
}

TEST(Val, ReadsTheLeadingNumber) {
    struct Case {
        const char16_t *text;
        double value;
    };
    const Case cases[] = {
        {u"", 0},        {u"abc", 0},     {u"12", 12},      {u"  12 34abc", 1234}, {u"\t1\n2", 12},
        {u"1.5.3", 1.5}, {u"-.5", -0.5},  {u"+7", 7},       {u"- 3", -3},          {u"--3", 0},
        {u".", 0},       {u"1,000", 1},   {u"$5", 0},       {u"1e3", 1000},        {u"1E-2", 0.01},
        {u"2d2", 200},   {u"1e", 1},      {u"1e+", 1},      {u"1.5 e 2x", 150},    {u"12abc34", 12},
        {u"3;7", 3},     {u"0.5;1", 0.5}, {u"\u00a012", 0},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_DOUBLE_EQ(Val(text), c.value);
    }
}

TEST(Val, ReadsHexAndOctalPrefixes) {
    struct Case {
        const char16_t *text;
        double value;
    };
    const Case cases[] = {
        {u"&HFF", 255},      {u"&hff", 255},      {u"&H", 0},
        {u"&", 0},           {u"&X12", 0},        {u"&HFFxyz", 255},
        {u" &H 1 0", 16},    {u"&O17", 15},       {u"&O8", 0},
        {u"&HFFFF", -1},     {u"&H8000", -32768}, {u"&H7FFF", 32767},
        {u"&H10000", 65536}, {u"&HFFFFFFFF", -1}, {u"&H80000000", -2147483648.0},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_DOUBLE_EQ(Val(text), c.value);
    }
}

TEST(Val, IgnoresTheUsersLocale) {
    // A comma is never a decimal separator for Val, whatever the locale.
    EXPECT_DOUBLE_EQ(Val(u"2,5"_s), 2);
    EXPECT_DOUBLE_EQ(Val(u"2.5"_s), 2.5);
}

TEST(Val, OverflowIsAnError) {
    EXPECT_THROW(Val(u"1e400"_s), OverflowError);
    EXPECT_THROW(Val(u"&H100000000"_s), OverflowError);
}

TEST(IsNumeric, AcceptsNumbersInTheLocale) {
    struct Case {
        const char16_t *text;
        bool us, german;
    };
    const Case cases[] = {
        {u"", false, false},       {u"   ", false, false},       {u"abc", false, false},
        {u"12", true, true},       {u"  12  ", true, true},      {u"-12", true, true},
        {u"+12", true, true},      {u"2.5", true, true},         {u"2,5", true, true},
        {u"1,000.5", true, false}, {u"1.000,5", false, true},    {u".5", true, false},
        {u",5", false, true},      {u"1e5", true, true},         {u"1E-5", true, true},
        {u"1e", false, false},     {u"e5", false, false},        {u"-", false, false},
        {u"1 2", false, false},    {u"12abc", false, false},     {u"&HFF", true, true},
        {u"&H", false, false},     {u"&HFG", false, false},      {u"&O17", true, true},
        {u"1e400", false, false},  {u"99999999999", true, true}, {u"1.2.3", false, true},
        {u",1", false, true},      {u"--1", false, false},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(IsNumeric(text, NumLocale::Us), c.us);
        EXPECT_EQ(IsNumeric(text, kGerman), c.german);
    }
}

TEST(IsNumeric, UsersLocaleUsesItsSeparators) {
    const QLocale sys = QLocale::system();
    const QString half = u'1' + sys.decimalPoint() + u'5';
    EXPECT_TRUE(IsNumeric(half));
    EXPECT_DOUBLE_EQ(CDbl(half), 1.5);
    EXPECT_EQ(CStr(1.5), half);
}

TEST(CDbl, ConvertsInTheLocale) {
    struct Case {
        const char16_t *text;
        double us, german;
    };
    const Case cases[] = {
        {u"2.5", 2.5, 25},    {u"2,5", 25, 2.5},   {u" -1,000 ", -1000, -1},
        {u"1e3", 1000, 1000}, {u"&HFFFF", -1, -1}, {u"99999999999", 99999999999.0, 99999999999.0},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_DOUBLE_EQ(CDbl(text, NumLocale::Us), c.us);
        EXPECT_DOUBLE_EQ(CDbl(text, kGerman), c.german);
    }
}

TEST(CDbl, BadTextIsAnError) {
    EXPECT_THROW(CDbl(QString(), NumLocale::Us), TypeMismatchError);
    EXPECT_THROW(CDbl(u"12abc"_s, NumLocale::Us), TypeMismatchError);
    EXPECT_THROW(CDbl(u"1e400"_s, NumLocale::Us), OverflowError);
}

TEST(CStr, WritesShortestTextInTheLocale) {
    struct Case {
        double value;
        const char16_t *us, *german;
    };
    const Case cases[] = {
        {0, u"0", u"0"},
        {-0.0, u"0", u"0"},
        {5, u"5", u"5"},
        {-5, u"-5", u"-5"},
        {1.5, u"1.5", u"1,5"},
        {0.5, u"0.5", u"0,5"},
        {0.1 + 0.2, u"0.3", u"0,3"},
        {1.0 / 3.0, u"0.333333333333333", u"0,333333333333333"},
        {45123.5, u"45123.5", u"45123,5"},
        {999999999999999.0, u"999999999999999", u"999999999999999"},
        {1e15, u"1E+15", u"1E+15"},
        {1e20, u"1E+20", u"1E+20"},
        {123456789012345678.0, u"1.23456789012346E+17", u"1,23456789012346E+17"},
        {0.0001, u"0.0001", u"0,0001"},
        {0.00001, u"1E-05", u"1E-05"},
        {-1.5e-7, u"-1.5E-07", u"-1,5E-07"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        EXPECT_EQ(CStr(c.value, NumLocale::Us), QString::fromUtf16(c.us));
        EXPECT_EQ(CStr(c.value, kUs), QString::fromUtf16(c.us));
        EXPECT_EQ(CStr(c.value, kGerman), QString::fromUtf16(c.german));
    }
}

TEST(CStr, RoundTripsThroughCDbl) {
    for (double v : {0.0, 1.5, -2.25, 45123.5, 1e20, 1.25e-7, 123456.789}) {
        SCOPED_TRACE(testing::Message() << v);
        EXPECT_DOUBLE_EQ(CDbl(CStr(v, kGerman), kGerman), v);
        EXPECT_DOUBLE_EQ(CDbl(CStr(v, NumLocale::Us), NumLocale::Us), v);
    }
}

TEST(Str, LeadsNonNegativeNumbersWithABlank) {
    struct Case {
        double value;
        const char16_t *text;
    };
    const Case cases[] = {
        {5, u" 5"},    {-5, u"-5"},    {0, u" 0"},        {45123.5, u" 45123.5"},
        {0.5, u" .5"}, {-0.5, u"-.5"}, {1e20, u" 1E+20"}, {-1.5e-7, u"-1.5E-07"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        EXPECT_EQ(Str(c.value), QString::fromUtf16(c.text));
    }
}

TEST(Str, IgnoresTheUsersLocaleAndReadsBackWithVal) {
    for (double v : {45123.5, 0.25, -3.75, 1e-6}) {
        SCOPED_TRACE(testing::Message() << v);
        EXPECT_FALSE(Str(v).contains(u','));
        EXPECT_DOUBLE_EQ(Val(Str(v)), v);
    }
}
