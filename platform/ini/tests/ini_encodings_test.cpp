// Files saved by other editors: CR-only and CR LF line ends, UTF-16 with a byte-order mark.
// They read as their text, and a write keeps the file's own line ends and encoding.
#include "platform/ini/ini.h"
#include "platform/ini/tests/ini_fixture.h"

#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace {

const QString kText = u"[General]\nLanguage=english\nName = Grüße ✓ \n[Options]\nEncoder=1\n"_s;

QByteArray WithLineEnds(const QString &text, const char *eol) {
    QString t = text;
    t.replace(u'\n', QString::fromLatin1(eol));
    return t.toUtf8();
}

QByteArray Utf16(const QString &text, bool littleEndian) {
    QStringEncoder enc(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    return (littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) + QByteArray(enc(text));
}

enum class Encoding { Utf8, Utf16Le, Utf16Be };

struct FileCase {
    const char *what;
    const char *eol;
    Encoding encoding;
};

// The text as a file in the case's form.
QByteArray FileOf(const QString &text, const FileCase &c) {
    const QByteArray utf8 = WithLineEnds(text, c.eol);
    if (c.encoding == Encoding::Utf8) return utf8;
    return Utf16(QString::fromUtf8(utf8), c.encoding == Encoding::Utf16Le);
}

class IniFileForms : public IniFixture, public ::testing::WithParamInterface<FileCase> {};

INSTANTIATE_TEST_SUITE_P(Forms, IniFileForms,
                         ::testing::Values(FileCase{"lf", "\n", Encoding::Utf8},
                                           FileCase{"cr_lf", "\r\n", Encoding::Utf8},
                                           FileCase{"cr_only", "\r", Encoding::Utf8},
                                           FileCase{"utf16_le_bom", "\r\n", Encoding::Utf16Le},
                                           FileCase{"utf16_be_bom", "\r\n", Encoding::Utf16Be},
                                           FileCase{"utf16_le_cr_only", "\r", Encoding::Utf16Le}),
                         CaseName());

TEST_P(IniFileForms, ReadAsTheirText) {
    put(FileOf(kText, GetParam()));
    EXPECT_EQ(ini::GetString(path(), u"General"_s, u"Language"_s, u"-"_s), u"english"_s);
    EXPECT_EQ(ini::GetString(path(), u"general"_s, u"name"_s, u"-"_s), u"Grüße ✓"_s);
    EXPECT_EQ(ini::GetInt(path(), u"Options"_s, u"Encoder"_s, 7), 1);
    EXPECT_EQ(ini::SectionNames(path()), (QStringList{u"General"_s, u"Options"_s}));
    EXPECT_EQ(ini::KeyNames(path(), u"General"_s), (QStringList{u"Language"_s, u"Name"_s}));
}

TEST_P(IniFileForms, WritesKeepLineEndsEncodingAndEveryOtherLine) {
    put(FileOf(kText, GetParam()));
    ASSERT_TRUE(ini::WriteString(path(), u"General"_s, u"Language"_s, u"deutsch"_s));
    ASSERT_TRUE(ini::WriteString(path(), u"Options"_s, u"Added"_s, u"ä"_s));
    ASSERT_TRUE(ini::WriteString(path(), u"New"_s, u"Key"_s, u"v"_s));
    EXPECT_EQ(ini::GetString(path(), u"General"_s, u"Name"_s, u"-"_s), u"Grüße ✓"_s);

    // The file as it would be written by hand in its own form.
    QString expected = kText;
    expected.replace(u"english"_s, u"deutsch"_s);
    expected.replace(u"Encoder=1\n"_s, u"Encoder=1\nAdded=ä\n"_s);
    expected += u"[New]\nKey=v\n"_s;
    EXPECT_EQ(bytes(), FileOf(expected, GetParam()));
}

// A name that begins with U+FEFF, first in the file and later in it, reads back as written
// after every kind of change, whatever the file's form.
TEST_P(IniFileForms, NamesBeginningWithByteOrderMarkReadBack) {
    put(FileOf(u"[Options]\nEncoder=1\n"_s, GetParam()));
    const QString first = u"\uFEFFfirst"_s, later = u"\uFEFFlater"_s;
    ASSERT_TRUE(ini::WriteString(path(), QString(), first, u"1"_s));
    ASSERT_TRUE(ini::WriteString(path(), u"Options"_s, later, u"2"_s));
    const auto readsBack = [&] {
        EXPECT_EQ(ini::KeyNames(path(), QString()), QStringList{first});
        EXPECT_EQ(ini::GetString(path(), QString(), first, u"-"_s), u"1"_s);
        EXPECT_EQ(ini::GetString(path(), QString(), u"first"_s, u"-"_s), u"-"_s);
        EXPECT_EQ(ini::KeyNames(path(), u"Options"_s), (QStringList{u"Encoder"_s, later}));
        EXPECT_EQ(ini::GetString(path(), u"Options"_s, later, u"-"_s), u"2"_s);
    };
    readsBack();
    ASSERT_TRUE(ini::WriteString(path(), u"Options"_s, u"Encoder"_s, u"3"_s));
    readsBack();
    ASSERT_TRUE(ini::WriteString(path(), QString(), u"\uFEFFnew"_s, u"4"_s));
    ASSERT_TRUE(ini::DeleteKey(path(), QString(), u"\uFEFFnew"_s));
    readsBack();
    EXPECT_EQ(ini::GetInt(path(), u"Options"_s, u"Encoder"_s, 7), 3);
}

} // namespace
