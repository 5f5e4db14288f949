// The regular-expression object, from C++ and from scripts.
#include "platform/script/regexp.h"
#include "platform/script/script_error.h"
#include "platform/script/tests/script_harness.h"

#include <gtest/gtest.h>

using namespace script;
using script::testing::Harness;

TEST(ScriptRegExp, SongNameFromADroppedFile) {
    RegExp re;
    re.setPattern(QStringLiteral(".+\\\\(.*)(\\.wav|\\.wma|\\.mp3|\\.ogg)$"));
    re.setIgnoreCase(true);
    EXPECT_EQ(re.replace(QStringLiteral("C:\\Music\\Rock\\Artist - Song.MP3"), QStringLiteral("$1")),
              QStringLiteral("Artist - Song"));
    EXPECT_EQ(re.replace(QStringLiteral("Artist - Song.mp3"), QStringLiteral("$1")),
              QStringLiteral("Artist - Song.mp3"));
    EXPECT_FALSE(re.test(QStringLiteral("C:\\Music\\Song.flac")));
    re.setIgnoreCase(false);
    EXPECT_FALSE(re.test(QStringLiteral("C:\\Music\\Song.MP3")));
}

TEST(ScriptRegExp, FirstCaptureGroupOfTheFirstMatch) {
    RegExp re;
    re.setPattern(QStringLiteral("Now playing: (.*) - (.*)"));
    const auto matches = re.execute(QStringLiteral("Now playing: Band - Track\nNow playing: X - Y"));
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].subMatches.size(), 2u);
    EXPECT_EQ(*matches[0].subMatches[0], QStringLiteral("Band"));
    EXPECT_EQ(*matches[0].subMatches[1], QStringLiteral("Track")); // "." stops at the line end
    EXPECT_EQ(matches[0].firstIndex, 0);

    re.setPattern(QStringLiteral("(a)|(b)"));
    const auto alt = re.execute(QStringLiteral("b"));
    ASSERT_EQ(alt.size(), 1u);
    EXPECT_FALSE(alt[0].subMatches[0].has_value());
    EXPECT_EQ(*alt[0].subMatches[1], QStringLiteral("b"));
}

TEST(ScriptRegExp, GlobalAndEmptyMatches) {
    RegExp re;
    re.setPattern(QStringLiteral("a*"));
    re.setGlobal(true);
    const auto m = re.execute(QStringLiteral("baa"));
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1].value, QStringLiteral("aa"));
    EXPECT_EQ(m[1].firstIndex, 1);
    EXPECT_EQ(m[2].firstIndex, 3);
    EXPECT_EQ(re.replace(QStringLiteral("baa"), QStringLiteral("-")), QStringLiteral("-b--"));
    re.setPattern(QStringLiteral("o"));
    EXPECT_EQ(re.replace(QStringLiteral("foo boo"), QStringLiteral("0")), QStringLiteral("f00 b00"));
    re.setGlobal(false);
    EXPECT_EQ(re.replace(QStringLiteral("foo boo"), QStringLiteral("0")), QStringLiteral("f0o boo"));
}

TEST(ScriptRegExp, ReplacementPatterns) {
    RegExp re;
    re.setPattern(QStringLiteral("(\\w+)@(\\w+)"));
    const QString text = QStringLiteral("<me@host>");
    const std::pair<const char *, const char *> rows[] = {
        {"$2 at $1", "<host at me>"},
        {"[$&]", "<[me@host]>"},
        {"$`", "<<>"},
        {"$'", "<>>"},
        {"$$1", "<$1>"},
        {"$3", "<$3>"},
        {"$", "<$>"},
        {"$12", "<me2>"},
    };
    for (const auto &[with, expected] : rows)
        EXPECT_EQ(re.replace(text, QString::fromLatin1(with)), QString::fromLatin1(expected)) << with;
}

TEST(ScriptRegExp, LineAnchorsFollowTheScriptSyntax) {
    RegExp re;
    re.setPattern(QStringLiteral("c$"));
    EXPECT_FALSE(re.test(QStringLiteral("abc\n")));
    EXPECT_TRUE(re.test(QStringLiteral("abc")));
    EXPECT_FALSE(re.test(QStringLiteral("abc\r\nxyz")));
    re.setMultiLine(true);
    EXPECT_TRUE(re.test(QStringLiteral("abc\r\nxyz")));
    re.setPattern(QStringLiteral("^x"));
    EXPECT_TRUE(re.test(QStringLiteral("abc\rxyz")));
    re.setMultiLine(false);
    EXPECT_FALSE(re.test(QStringLiteral("abc\rxyz")));
    re.setPattern(QStringLiteral("a.c"));
    EXPECT_FALSE(re.test(QStringLiteral("a\rc")));
    EXPECT_TRUE(re.test(QStringLiteral("a-c")));
    re.setPattern(QStringLiteral("\\u0041[\\u0042-\\u0043]"));
    EXPECT_TRUE(re.test(QStringLiteral("xAC")));
    re.setPattern(QStringLiteral("[.$^]+"));
    EXPECT_EQ(re.execute(QStringLiteral("a.$^b")).at(0).value, QStringLiteral(".$^"));
}

TEST(ScriptRegExp, InvalidPatternIsAnError) {
    RegExp re;
    re.setPattern(QStringLiteral("(unclosed"));
    try {
        re.test(QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const ScriptError &e) {
        EXPECT_EQ(e.number, err::RegExpSyntax);
    }
    Harness h;
    ASSERT_TRUE(h.runMain(
        QStringLiteral("Sub Main\n  On Error Resume Next\n  Dim re : Set re = New RegExp\n"
                       "  re.Pattern = \"[a-\"\n  re.Test \"x\"\n  Host.Echo Err.Number\nEnd Sub")));
    EXPECT_EQ(h.out.join(u'|'), QStringLiteral("5017"));
}

TEST(ScriptRegExp, MatchesFromScripts) {
    Harness h;
    ASSERT_TRUE(h.runMain(QStringLiteral(
        "Sub Main\n"
        "  Dim re, ms, m, s\n"
        "  Set re = CreateObject(\"VBScript.RegExp\")\n"
        "  re.Pattern = \"(\\d+)(x)?\" : re.Global = True : re.IgnoreCase = True\n"
        "  Set ms = re.Execute(\"a12x b3\")\n"
        "  Host.Echo ms.Count, ms(0), ms.Item(1).Value, ms(0).FirstIndex, ms(1).FirstIndex, ms(0).Length\n"
        "  Host.Echo ms(0).SubMatches.Count, ms(0).SubMatches(1), IsEmpty(ms(1).SubMatches(1))\n"
        "  For Each m In ms : s = s & \"[\" & m & \"]\" : Next\n"
        "  Host.Echo s, re.Test(\"none\"), re.Replace(\"a1 b22\", \"<$1>\")\n"
        "  Host.Echo re.Pattern, re.Global, re.IgnoreCase, re.MultiLine\n"
        "  Host.Echo re.Execute(\"zzz\").Count\n"
        "End Sub")))
        << h.sc.error().description.toStdString();
    EXPECT_EQ(
        h.out.join(u'|'),
        QStringLiteral("2 12x 3 1 6 3|2 x True|[12x][3] False a<1> b<22>|(\\d+)(x)? True True False|0"));
}
