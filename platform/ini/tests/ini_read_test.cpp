#include "platform/ini/ini.h"
#include "platform/ini/tests/ini_fixture.h"

#include <QDir>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct ReadCase {
    const char *what;
    QByteArray file;
    QString section, key, def;
    int size;
    QString expected;
};

class IniRead : public IniFixture, public ::testing::WithParamInterface<ReadCase> {};

const QByteArray kSettings = "; settings\r\n"
                             "[General]\r\n"
                             "Language=english\r\n"
                             "  Spaced Key  =   some value  \r\n"
                             "\tTabbed\t=\tx\t\r\n"
                             "Empty=\r\n"
                             "NoEquals\r\n"
                             "Equation=a=b=c\r\n"
                             ";Hidden=1\r\n"
                             "Twice=first\r\n"
                             "Twice=second\r\n"
                             "Unicode=Grüße ✓\r\n"
                             "ÄRGER=1\r\n"
                             "\r\n"
                             "[Quotes] ; text after the bracket\r\n"
                             "Double=\"  padded  \"\r\n"
                             "Single='x'\r\n"
                             "Mixed=\"x'\r\n"
                             "Lone=\"\r\n"
                             "Pair=\"\"\r\n"
                             "Inner=a\"b\"c\r\n"
                             "[Unclosed\r\n"
                             "[general]\r\n"
                             "Language=german\r\n"
                             "Only=in the second General\r\n";

const QByteArray kLanguage = "\xEF\xBB\xBF"
                             "703=Recording|Tip\n"
                             "onlinehelp = https://example.org/help\n"
                             "[Sec]\n"
                             "InSection=1\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"plain", kSettings, u"General"_s, u"Language"_s, u"-"_s, 100, u"english"_s},
        ReadCase{"names_ignore_case", kSettings, u"GENERAL"_s, u"language"_s, u"-"_s, 100, u"english"_s},
        ReadCase{"names_ignore_case_beyond_ascii", kSettings, u"General"_s, u"ärger"_s, u"-"_s, 100, u"1"_s},
        ReadCase{"blanks_trimmed", kSettings, u"General"_s, u"Spaced Key"_s, u"-"_s, 100, u"some value"_s},
        ReadCase{"blanks_of_asked_names_trimmed", kSettings, u" General "_s, u"  Spaced Key "_s, u"-"_s, 100,
                 u"some value"_s},
        ReadCase{"tabs_trimmed", kSettings, u"General"_s, u"Tabbed"_s, u"-"_s, 100, u"x"_s},
        ReadCase{"empty_value_is_not_missing", kSettings, u"General"_s, u"Empty"_s, u"-"_s, 100, QString()},
        ReadCase{"line_without_equals_reads_as_missing", kSettings, u"General"_s, u"NoEquals"_s, u"-"_s, 100,
                 u"-"_s},
        ReadCase{"value_keeps_later_equals", kSettings, u"General"_s, u"Equation"_s, u"-"_s, 100, u"a=b=c"_s},
        ReadCase{"comment_is_no_key", kSettings, u"General"_s, u";Hidden"_s, u"-"_s, 100, u"-"_s},
        ReadCase{"first_of_repeated_keys", kSettings, u"General"_s, u"Twice"_s, u"-"_s, 100, u"first"_s},
        ReadCase{"first_of_repeated_sections", kSettings, u"general"_s, u"Only"_s, u"-"_s, 100, u"-"_s},
        ReadCase{"utf8", kSettings, u"General"_s, u"Unicode"_s, u"-"_s, 100, u"Grüße ✓"_s},
        ReadCase{"missing_key", kSettings, u"General"_s, u"Nope"_s, u"fallback"_s, 100, u"fallback"_s},
        ReadCase{"missing_section", kSettings, u"Nope"_s, u"Language"_s, u"fallback"_s, 100, u"fallback"_s},
        ReadCase{"header_text_after_bracket", kSettings, u"Quotes"_s, u"Single"_s, u"-"_s, 100, u"x"_s},
        ReadCase{"double_quotes_removed", kSettings, u"Quotes"_s, u"Double"_s, u"-"_s, 100, u"  padded  "_s},
        ReadCase{"unmatched_quotes_kept", kSettings, u"Quotes"_s, u"Mixed"_s, u"-"_s, 100, u"\"x'"_s},
        ReadCase{"lone_quote_kept", kSettings, u"Quotes"_s, u"Lone"_s, u"-"_s, 100, u"\""_s},
        ReadCase{"quote_pair_is_empty", kSettings, u"Quotes"_s, u"Pair"_s, u"-"_s, 100, QString()},
        ReadCase{"inner_quotes_kept", kSettings, u"Quotes"_s, u"Inner"_s, u"-"_s, 100, u"a\"b\"c"_s},
        ReadCase{"unclosed_header_is_no_section", kSettings, u"Unclosed"_s, u"Language"_s, u"-"_s, 100,
                 u"-"_s},
        ReadCase{"truncated_to_size_minus_one", kSettings, u"General"_s, u"Language"_s, u"-"_s, 4, u"eng"_s},
        ReadCase{"size_one_gives_nothing", kSettings, u"General"_s, u"Language"_s, u"-"_s, 1, QString()},
        ReadCase{"size_zero_gives_nothing", kSettings, u"General"_s, u"Language"_s, u"-"_s, 0, QString()},
        ReadCase{"default_truncated_too", kSettings, u"General"_s, u"Nope"_s, u"fallback"_s, 5, u"fall"_s},
        ReadCase{"truncation_keeps_surrogate_pairs_whole", "[S]\nK=a\xF0\x9F\x8E\xB5z\n", u"S"_s, u"K"_s,
                 u"-"_s, 3, u"a"_s},
        ReadCase{"nameless_section_after_bom", kLanguage, QString(), u"703"_s, u"-"_s, 100,
                 u"Recording|Tip"_s},
        ReadCase{"nameless_section_blanks", kLanguage, QString(), u"ONLINEHELP"_s, u"-"_s, 100,
                 u"https://example.org/help"_s},
        ReadCase{"nameless_section_ends_at_first_header", kLanguage, QString(), u"InSection"_s, u"-"_s, 100,
                 u"-"_s},
        ReadCase{"lf_line_ends", kLanguage, u"sec"_s, u"InSection"_s, u"-"_s, 100, u"1"_s},
        ReadCase{"last_line_without_line_end", "[S]\r\nK=v", u"S"_s, u"K"_s, u"-"_s, 100, u"v"_s},
        // A CR alone ends a line as an LF and a CR LF do, wherever it stands.
        ReadCase{"lone_cr_ends_a_line", "[S]\nK=a\rb\n", u"S"_s, u"K"_s, u"-"_s, 100, u"a"_s},
        ReadCase{"line_after_lone_cr_is_read", "[S]\r\nK=a\rL=b\n", u"S"_s, u"L"_s, u"-"_s, 100, u"b"_s},
        ReadCase{"nul_bytes_and_junk", QByteArrayLiteral("\x01\x02junk\0\0\n[S]\n\xFF\xFE=\nK=v\n"), u"S"_s,
                 u"K"_s, u"-"_s, 100, u"v"_s},
        ReadCase{"empty_file", "", u"S"_s, u"K"_s, u"-"_s, 100, u"-"_s},
        // Section names beyond ASCII: the first that compares equal, ignoring case.
        ReadCase{"first_of_sections_named_beyond_ascii", "[ÄRGER]\nK=3\n[ärger]\nK=4\n", u"ärger"_s, u"K"_s,
                 u"-"_s, 100, u"3"_s},
        ReadCase{"ascii_name_after_one_beyond_ascii", "[Grüße]\nK=1\n[ab]\nK=2\n[AB]\nK=3\n", u"Ab"_s, u"K"_s,
                 u"-"_s, 100, u"2"_s}),
    CaseName());

TEST_P(IniRead, GetString) {
    const ReadCase &c = GetParam();
    put(c.file);
    EXPECT_EQ(ini::GetString(path(), c.section, c.key, c.def, c.size), c.expected);
    // One reading of the file for many reads gives the same.
    EXPECT_EQ(ini::Snapshot(path()).GetString(c.section, c.key, c.def, c.size), c.expected);
}

struct IntCase {
    const char *what;
    QByteArray line;
    int def;
    int expected;
};

class IniReadInt : public IniFixture, public ::testing::WithParamInterface<IntCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadInt,
    ::testing::Values(IntCase{"plain", "N=42", 5, 42}, IntCase{"negative", "N=-7", 5, -7},
                      IntCase{"plus_sign", "N=+8", 5, 8}, IntCase{"leading_digits_only", "N=12abc", 5, 12},
                      IntCase{"no_digits_is_zero", "N=abc", 5, 0}, IntCase{"hex_is_not_read", "N=0x10", 5, 0},
                      IntCase{"empty_value_gives_default", "N=", 5, 5},
                      IntCase{"missing_gives_default", "M=1", 5, 5}, IntCase{"quoted", "N=\" 9\"", 5, 9},
                      IntCase{"blanks_around", "N =  -3  ", 5, -3},
                      IntCase{"largest", "N=2147483647", 5, 2147483647},
                      IntCase{"overlong_wraps", "N=4294967297", 5, 1},
                      IntCase{"minus_one_as_unsigned", "N=4294967295", 5, -1}),
    CaseName());

TEST_P(IniReadInt, GetInt) {
    put("[S]\r\n" + GetParam().line + "\r\n");
    EXPECT_EQ(ini::GetInt(path(), u"s"_s, u"n"_s, GetParam().def), GetParam().expected);
}

using IniLists = IniFixture;

TEST_F(IniLists, SectionNamesInFileOrderWithRepeats) {
    put("Lead=1\n[Mixer]\nA=1\n[ - Station ]\n[MixerLine]\n[]\n[mixer]\n");
    EXPECT_EQ(ini::SectionNames(path()),
              (QStringList{u"Mixer"_s, u"- Station"_s, u"MixerLine"_s, u"mixer"_s}));
}

TEST_F(IniLists, KeyNamesInFileOrderWithoutCommentsOrBlankLines) {
    put("\xEF\xBB\xBF"
        "703=a|b\r\n;note\r\n\r\nStray text\r\n989VI = x\r\n703=again\r\n[S]\r\nA=1\r\nb = 2\r\n");
    EXPECT_EQ(ini::KeyNames(path(), QString()),
              (QStringList{u"703"_s, u"Stray text"_s, u"989VI"_s, u"703"_s}));
    EXPECT_EQ(ini::KeyNames(path(), u"s"_s), (QStringList{u"A"_s, u"b"_s}));
    EXPECT_TRUE(ini::KeyNames(path(), u"Missing"_s).isEmpty());
}

TEST_F(IniLists, SizedListsKeepWhatTheBufferHolds) {
    put("[abc]\n[defgh]\n[ij]\n");
    const struct {
        int size;
        QStringList expected;
    } cases[] = {
        {100, {u"abc"_s, u"defgh"_s, u"ij"_s}},
        {11, {u"abc"_s, u"defgh"_s}}, // both fit with their NULs, nothing of "ij"
        {8, {u"abc"_s, u"de"_s}},     // the next name cut to what is left
        {5, {u"abc"_s}},
        {2, {}},
        {0, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ini::SectionNames(path(), c.size), c.expected) << c.size;
        EXPECT_EQ(ini::Snapshot(path()).SectionNames(c.size), c.expected) << c.size;
    }
    put("[S]\nabc=1\ndefgh=2\n");
    EXPECT_EQ(ini::KeyNames(path(), u"S"_s, 8), (QStringList{u"abc"_s, u"de"_s}));
}

using IniBadInput = IniFixture;

TEST_F(IniBadInput, MissingOrUnreadableFilesReadAsEmpty) {
    const QString missing = folder() + u"/none.ini"_s;
    const QString aFolder = folder() + u"/dir.ini"_s;
    const QString fifo = folder() + u"/fifo.ini"_s;
    ASSERT_TRUE(QDir().mkdir(aFolder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &f : {missing, aFolder, fifo, QString()}) {
        EXPECT_EQ(ini::GetString(f, u"S"_s, u"K"_s, u"d"_s), u"d"_s) << f.toStdString();
        EXPECT_EQ(ini::GetInt(f, u"S"_s, u"K"_s, 7), 7);
        EXPECT_TRUE(ini::SectionNames(f).isEmpty());
        EXPECT_TRUE(ini::KeyNames(f, QString()).isEmpty());
    }
}

TEST_F(IniBadInput, VeryLongLinesAreReadWhole) {
    const QByteArray longValue(3 * 1024 * 1024, 'x');
    put("[S]\n" + QByteArray(1024 * 1024, 'j') + "\nK=" + longValue + "\nNext=1\n");
    EXPECT_EQ(ini::GetString(path(), u"S"_s, u"K"_s, QString(), 32767).size(), 32766);
    EXPECT_EQ(ini::GetString(path(), u"S"_s, u"K"_s, QString(), 4 * 1024 * 1024).size(), longValue.size());
    EXPECT_EQ(ini::GetInt(path(), u"S"_s, u"Next"_s, 0), 1);
}

} // namespace
