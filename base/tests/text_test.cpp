#include "base/errors.h"
#include "base/text.h"

#include <gtest/gtest.h>

using namespace vb;
using namespace Qt::StringLiterals;

TEST(TextCompare, IgnoresCaseOnlyInTextMode) {
    struct Case {
        const char16_t *a, *b;
        int text, binary;
    };
    const Case cases[] = {
        {u"abc", u"ABC", 0, 1},      {u"abc", u"abd", -1, -1},
        {u"ABD", u"abc", 1, -1},     {u"", u"", 0, 0},
        {u"", u"a", -1, -1},         {u"Straße", u"STRASSE", 1, 1},
        {u"Ärger", u"ärger", 0, -1}, {u"ÉTÉ", u"été", 0, -1},
        {u"abc", u"ab", 1, 1},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
        SCOPED_TRACE((a + u" / "_s + b).toStdString());
        EXPECT_EQ(StrComp(a, b), c.text);
        EXPECT_EQ(StrComp(a, b, Compare::Text), c.text);
        EXPECT_EQ(StrComp(a, b, Compare::Binary), c.binary);
        EXPECT_EQ(TextEqual(a, b), c.text == 0);
    }
}

TEST(InStr, FindsFromStart) {
    struct Case {
        int start;
        const char16_t *text, *find;
        Compare mode;
        int pos;
    };
    const Case cases[] = {
        {1, u"abcabc", u"bc", Compare::Binary, 2}, {3, u"abcabc", u"bc", Compare::Binary, 5},
        {6, u"abcabc", u"bc", Compare::Binary, 0}, {1, u"abcabc", u"BC", Compare::Binary, 0},
        {1, u"abcabc", u"BC", Compare::Text, 2},   {1, u"abc", u"", Compare::Binary, 1},
        {4, u"abc", u"", Compare::Binary, 4},      {5, u"abc", u"", Compare::Binary, 0},
        {1, u"", u"", Compare::Binary, 0},         {1, u"", u"a", Compare::Binary, 0},
        {9, u"abc", u"a", Compare::Binary, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(InStr(c.start, QString::fromUtf16(c.text), QString::fromUtf16(c.find), c.mode), c.pos);
    }
    EXPECT_THROW(InStr(0, u"abc"_s, u"a"_s), InvalidCallError);
}

TEST(InStrRev, FindsTheLastWithinStart) {
    struct Case {
        const char16_t *text, *find;
        int start;
        Compare mode;
        int pos;
    };
    const Case cases[] = {
        {u"C:\\a\\b.txt", u"\\", -1, Compare::Binary, 5},
        {u"abcabc", u"bc", -1, Compare::Binary, 5},
        {u"abcabc", u"bc", 6, Compare::Binary, 5},
        {u"abcabc", u"bc", 5, Compare::Binary, 2},
        {u"abcabc", u"bc", 2, Compare::Binary, 0},
        {u"abcabc", u"BC", -1, Compare::Binary, 0},
        {u"abcabc", u"BC", -1, Compare::Text, 5},
        {u"abc", u"x", -1, Compare::Binary, 0},
        {u"abc", u"a", 4, Compare::Binary, 0},
        {u"abc", u"", -1, Compare::Binary, 3},
        {u"", u"a", -1, Compare::Binary, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << QString::fromUtf16(c.text).toStdString() << " " << c.start);
        EXPECT_EQ(InStrRev(QString::fromUtf16(c.text), QString::fromUtf16(c.find), c.start, c.mode), c.pos);
    }
    EXPECT_THROW(InStrRev(u"abc"_s, u"a"_s, 0), InvalidCallError);
}

TEST(Replace, ReplacesLeftToRight) {
    struct Case {
        const char16_t *text, *find, *with;
        int start, count;
        Compare mode;
        const char16_t *result;
    };
    const Case cases[] = {
        {u"a-b-c", u"-", u"+", 1, -1, Compare::Binary, u"a+b+c"},
        {u"aaaa", u"aa", u"b", 1, -1, Compare::Binary, u"bb"},
        {u"aaa", u"aa", u"b", 1, -1, Compare::Binary, u"ba"},
        {u"abab", u"a", u"aa", 1, -1, Compare::Binary, u"aabaab"},
        {u"a-b-c", u"-", u"", 1, 1, Compare::Binary, u"ab-c"},
        {u"a-b-c", u"-", u"+", 1, 0, Compare::Binary, u"a-b-c"},
        {u"a-b-c", u"-", u"+", 3, -1, Compare::Binary, u"b+c"},
        {u"a-b-c", u"-", u"+", 6, -1, Compare::Binary, u""},
        {u"abc", u"", u"x", 1, -1, Compare::Binary, u"abc"},
        {u"abc", u"", u"x", 2, -1, Compare::Binary, u"bc"},
        {u"Hello HELLO hello", u"hello", u"bye", 1, -1, Compare::Binary, u"Hello HELLO bye"},
        {u"Hello HELLO hello", u"hello", u"bye", 1, -1, Compare::Text, u"bye bye bye"},
        {u"Hello HELLO hello", u"hello", u"bye", 1, 2, Compare::Text, u"bye bye hello"},
        {u"x&AMP;y", u"&amp;", u"&", 1, -1, Compare::Text, u"x&y"},
        {u"", u"a", u"b", 1, -1, Compare::Binary, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(Replace(QString::fromUtf16(c.text), QString::fromUtf16(c.find), QString::fromUtf16(c.with),
                          c.start, c.count, c.mode),
                  QString::fromUtf16(c.result));
    }
    EXPECT_EQ(ReplaceText(u"One ONE one"_s, u"one"_s, u"1"_s), u"1 1 1"_s);
    EXPECT_THROW(Replace(u"a"_s, u"a"_s, u"b"_s, 0), InvalidCallError);
    EXPECT_THROW(Replace(u"a"_s, u"a"_s, u"b"_s, 1, -2), InvalidCallError);
}

TEST(Trim, RemovesOnlyBlanks) {
    struct Case {
        const char16_t *in, *trim, *ltrim, *rtrim;
    };
    const Case cases[] = {
        {u"  a b  ", u"a b", u"a b  ", u"  a b"},
        {u"\ta\t", u"\ta\t", u"\ta\t", u"\ta\t"},
        {u"   ", u"", u"", u""},
        {u"", u"", u"", u""},
        {u"\u00a0a ", u"\u00a0a", u"\u00a0a ", u"\u00a0a"},
    };
    for (const Case &c : cases) {
        const QString in = QString::fromUtf16(c.in);
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(Trim(in), QString::fromUtf16(c.trim));
        EXPECT_EQ(LTrim(in), QString::fromUtf16(c.ltrim));
        EXPECT_EQ(RTrim(in), QString::fromUtf16(c.rtrim));
    }
}
