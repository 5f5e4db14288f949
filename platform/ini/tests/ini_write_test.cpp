#include "platform/ini/ini.h"
#include "platform/ini/tests/ini_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Op = std::function<bool(const QString &file)>;

Op write(const QString &s, const QString &k, const QString &v) {
    return [=](const QString &f) { return ini::WriteString(f, s, k, v); };
}
Op deleteKey(const QString &s, const QString &k) {
    return [=](const QString &f) { return ini::DeleteKey(f, s, k); };
}
Op deleteSection(const QString &s) {
    return [=](const QString &f) { return ini::DeleteSection(f, s); };
}

struct EditCase {
    const char *what;
    QByteArray before; // "<missing>": no file
    Op op;
    QByteArray after;
};

class IniEdit : public IniFixture, public ::testing::WithParamInterface<EditCase> {};

const QByteArray kMixed = "\xEF\xBB\xBF; top\r\n"
                          "[First]\r\n"
                          "  Name = old value ;kept?\r\n"
                          "Other=1\r\n"
                          "\r\n"
                          "[Second]\r\n"
                          "Junk \xFF\xFE stays\r\n"
                          "Name=2\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, IniEdit,
    ::testing::Values(
        EditCase{"new_file_gets_crlf", "<missing>", write(u"General"_s, u"Language"_s, u"english"_s),
                 "[General]\r\nLanguage=english\r\n"},
        EditCase{"value_replaced_in_place", kMixed, write(u"first"_s, u"NAME"_s, u"new"_s),
                 "\xEF\xBB\xBF; top\r\n[First]\r\n  Name=new\r\nOther=1\r\n\r\n[Second]\r\n"
                 "Junk \xFF\xFE stays\r\nName=2\r\n"},
        EditCase{"new_key_after_last_line_of_section", kMixed, write(u"First"_s, u"Added"_s, u"x"_s),
                 "\xEF\xBB\xBF; top\r\n[First]\r\n  Name = old value ;kept?\r\nOther=1\r\nAdded=x\r\n\r\n"
                 "[Second]\r\nJunk \xFF\xFE stays\r\nName=2\r\n"},
        EditCase{"new_section_at_end", kMixed, write(u"Third"_s, u"K"_s, u"v"_s),
                 kMixed + "[Third]\r\nK=v\r\n"},
        EditCase{
            "nameless_section_after_bom", kMixed, write(QString(), u"703"_s, u"Text|Tip"_s),
            "\xEF\xBB\xBF; top\r\n703=Text|Tip\r\n[First]\r\n  Name = old value ;kept?\r\nOther=1\r\n\r\n"
            "[Second]\r\nJunk \xFF\xFE stays\r\nName=2\r\n"},
        EditCase{"nameless_section_in_file_of_sections", "[S]\nA=1\n", write(QString(), u"K"_s, u"v"_s),
                 "K=v\n[S]\nA=1\n"},
        EditCase{"lf_file_keeps_lf", "[S]\nA=1\n", write(u"S"_s, u"B"_s, u"2"_s), "[S]\nA=1\nB=2\n"},
        EditCase{"last_line_without_line_end", "[S]\nA=1", write(u"S"_s, u"B"_s, u"2"_s), "[S]\nA=1\nB=2\n"},
        EditCase{"replace_last_line_without_line_end", "[S]\r\nA=1", write(u"S"_s, u"A"_s, u"2"_s),
                 "[S]\r\nA=2"},
        EditCase{"new_section_after_last_line_without_end", "[S]\r\nA=1", write(u"T"_s, u"B"_s, u"2"_s),
                 "[S]\r\nA=1\r\n[T]\r\nB=2\r\n"},
        EditCase{"key_without_value_gets_one", "[S]\nFlag\n", write(u"S"_s, u"flag"_s, u"1"_s),
                 "[S]\nFlag=1\n"},
        EditCase{"first_of_repeated_sections_written", "[S]\nA=1\n[s]\nA=2\n", write(u"S"_s, u"A"_s, u"9"_s),
                 "[S]\nA=9\n[s]\nA=2\n"},
        EditCase{"value_cut_at_line_break", "", write(u"S"_s, u"K"_s, u"one\r\n[Evil]\r\nX=1"_s),
                 "[S]\r\nK=one\r\n"},
        EditCase{"utf8_values", "", write(u"Süd"_s, u"Käse"_s, u"Grüße ✓"_s),
                 "[S\xC3\xBC"
                 "d]\r\nK\xC3\xA4se=Gr\xC3\xBC\xC3\x9F"
                 "e \xE2\x9C\x93\r\n"},
        EditCase{
            "delete_key", kMixed, deleteKey(u"FIRST"_s, u"name"_s),
            "\xEF\xBB\xBF; top\r\n[First]\r\nOther=1\r\n\r\n[Second]\r\nJunk \xFF\xFE stays\r\nName=2\r\n"},
        EditCase{"delete_key_every_copy_in_its_section", "[S]\nA=1\nB=2\na=3\n[T]\nA=4\n",
                 deleteKey(u"S"_s, u"A"_s), "[S]\nB=2\n[T]\nA=4\n"},
        EditCase{"delete_missing_key_changes_nothing", kMixed, deleteKey(u"First"_s, u"Nope"_s), kMixed},
        EditCase{"delete_section", kMixed, deleteSection(u"first"_s),
                 "\xEF\xBB\xBF; top\r\n[Second]\r\nJunk \xFF\xFE stays\r\nName=2\r\n"},
        EditCase{"delete_last_section", kMixed, deleteSection(u"Second"_s),
                 "\xEF\xBB\xBF; top\r\n[First]\r\n  Name = old value ;kept?\r\nOther=1\r\n\r\n"},
        EditCase{"delete_section_every_copy", "[M]\nA=1\n[N]\nB=2\n[m]\nC=3\n", deleteSection(u"M"_s),
                 "[N]\nB=2\n"},
        EditCase{"delete_nameless_section", "a=1\nb=2\n[S]\nK=v\n", deleteSection(QString()), "[S]\nK=v\n"},
        EditCase{"delete_missing_section_changes_nothing", kMixed, deleteSection(u"Nope"_s), kMixed},
        // Line ends of every kind, mixed, and a last line with or without its own: every
        // line stays as it was, and what is added starts on a line of its own.
        EditCase{"lone_cr_ending_last_line_of_lf_file", "[s]\nA=1\nB=2\r", write(u"s"_s, u"C"_s, u"1"_s),
                 "[s]\nA=1\nB=2\rC=1\n"},
        EditCase{"new_section_after_lone_cr_of_lf_file", "[s]\nA=1\r", write(u"T"_s, u"K"_s, u"v"_s),
                 "[s]\nA=1\r[T]\nK=v\n"},
        EditCase{"lone_cr_inside_lf_file_ends_its_line", "[s]\nA=1\rB=2\n", write(u"s"_s, u"B"_s, u"9"_s),
                 "[s]\nA=1\rB=9\n"},
        EditCase{"cr_file_last_line_without_end", "[s]\rA=1", write(u"s"_s, u"B"_s, u"2"_s),
                 "[s]\rA=1\rB=2\r"},
        EditCase{"cr_file_mixed_ends", "[s]\rA=1\nB=2\r\nC=3\r", write(u"s"_s, u"D"_s, u"4"_s),
                 "[s]\rA=1\nB=2\r\nC=3\rD=4\r"},
        EditCase{"cr_file_mixed_ends_new_key_mid_file", "[s]\rA=1\n[t]\r\nB=2", write(u"s"_s, u"C"_s, u"3"_s),
                 "[s]\rA=1\nC=3\r[t]\r\nB=2"},
        EditCase{"cr_file_value_replaced_keeps_its_line_end", "[s]\rA=1\nB=2\r\n",
                 write(u"s"_s, u"A"_s, u"9"_s), "[s]\rA=9\nB=2\r\n"},
        EditCase{"crlf_file_with_lf_last_line_without_end", "[s]\r\nA=1\nB=2", write(u"s"_s, u"C"_s, u"3"_s),
                 "[s]\r\nA=1\nB=2\r\nC=3\r\n"},
        EditCase{"cr_file_mixed_ends_key_deleted", "[s]\rA=1\nB=2\r\nC=3", deleteKey(u"s"_s, u"B"_s),
                 "[s]\rA=1\nC=3"},
        // A name that starts with U+FEFF at the start of the file gets a byte-order mark in
        // front, or it would read as one.
        EditCase{"bom_named_key_first_in_file", "", write(QString(), u"\uFEFFk"_s, u"v"_s),
                 "\xEF\xBB\xBF\xEF\xBB\xBFk=v\r\n"},
        EditCase{"bom_named_key_becomes_first", "x=1\n\xEF\xBB\xBFy=2\n", deleteKey(QString(), u"x"_s),
                 "\xEF\xBB\xBF\xEF\xBB\xBFy=2\n"},
        // Bytes that are no UTF-8 but a UTF-16 mark would make the whole file read as UTF-16.
        EditCase{"utf16_mark_bytes_become_first", "x=1\n\xFF\xFEy=2\n", deleteKey(QString(), u"x"_s),
                 "\xEF\xBB\xBF\xFF\xFEy=2\n"}),
    CaseName());

TEST_P(IniEdit, KeepsTheRestOfTheFile) {
    const EditCase &c = GetParam();
    if (c.before != "<missing>") put(c.before);
    EXPECT_TRUE(c.op(path()));
    EXPECT_EQ(bytes(), c.after);
}

using IniWrite = IniFixture;

TEST_F(IniWrite, WrittenValuesReadBack) {
    const QString values[] = {u"plain"_s,     u"a=b"_s, u"x|y|z"_s, u"\"quoted\""_s, u"C:\\Music\\%artist%"_s,
                              u"ünïcödé ✓"_s, QString()};
    for (const QString &v : values) {
        ASSERT_TRUE(ini::WriteString(path(), u"S"_s, u"K"_s, v));
        const QString expected = v.startsWith(u'"') ? v.mid(1, v.size() - 2) : v;
        EXPECT_EQ(ini::GetString(path(), u"S"_s, u"K"_s, u"-"_s), expected);
    }
    EXPECT_EQ(ini::KeyNames(path(), u"S"_s), QStringList{u"K"_s});
}

TEST_F(IniWrite, NamesAndValuesStartingWithByteOrderMarkReadBack) {
    const QString bom = u"\uFEFF"_s;
    ASSERT_TRUE(ini::WriteString(path(), bom + u"S"_s, bom + u"K"_s, bom + u"v"_s));
    ASSERT_TRUE(ini::WriteString(path(), bom + u"S"_s, bom + u"K"_s, bom + u"w"_s));
    EXPECT_EQ(ini::GetString(path(), bom + u"S"_s, bom + u"K"_s, u"-"_s), bom + u"w"_s);
    EXPECT_EQ(ini::SectionNames(path()), QStringList{bom + u"S"_s});
    EXPECT_EQ(ini::KeyNames(path(), bom + u"S"_s), QStringList{bom + u"K"_s});
}

TEST_F(IniWrite, SameValueLeavesTheFileAlone) {
    put("[S]\r\nK = v\r\n");
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &before), 0);
    EXPECT_TRUE(ini::WriteString(path(), u"s"_s, u"k"_s, u"v"_s));
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(bytes(), "[S]\r\nK = v\r\n");
}

TEST_F(IniWrite, KeepsModeAndWritesThroughSymlinks) {
    put("[S]\nA=1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    const QString link = folder() + u"/link.ini"_s;
    ASSERT_TRUE(QFile::link(path(), link));
    ASSERT_TRUE(ini::WriteString(link, u"S"_s, u"A"_s, u"2"_s));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytes(), "[S]\nA=2\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniWrite, NamesThatCannotBeReadBackAreRefused) {
    put("[S]\nA=1\n");
    const struct {
        QString section, key;
    } cases[] = {{u"S"_s, u"a=b"_s},
                 {u"S"_s, u"line\nbreak"_s},
                 {u"S"_s, u"[T]"_s},
                 {u"S"_s, u";comment"_s},
                 {u"two\r\nlines"_s, u"K"_s}};
    for (const auto &c : cases) EXPECT_FALSE(ini::WriteString(path(), c.section, c.key, u"v"_s));
    EXPECT_EQ(bytes(), "[S]\nA=1\n");
}

TEST_F(IniWrite, DeletesOnAMissingFileCreateNothing) {
    EXPECT_TRUE(ini::DeleteKey(path(), u"S"_s, u"K"_s));
    EXPECT_TRUE(ini::DeleteSection(path(), u"S"_s));
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(IniWrite, FailsWhereTheFileCannotBeWritten) {
    const QString missingFolder = folder() + u"/no/such/folder/x.ini"_s;
    const QString aFolder = folder() + u"/dir.ini"_s;
    const QString fifo = folder() + u"/fifo.ini"_s;
    put("[S]\nA=1\n");
    const QString underAFile = path() + u"/x.ini"_s;
    ASSERT_TRUE(QDir().mkdir(aFolder));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &f : {missingFolder, aFolder, fifo, underAFile, QString()}) {
        EXPECT_FALSE(ini::WriteString(f, u"S"_s, u"K"_s, u"v"_s)) << f.toStdString();
        EXPECT_FALSE(ini::DeleteSection(f, u"S"_s)) << f.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    EXPECT_TRUE(QFileInfo(aFolder).isDir());
    EXPECT_EQ(bytes(), "[S]\nA=1\n");
}

TEST_F(IniWrite, WriteFailingHalfwayLeavesTheOldFile) {
    const QByteArray old = "[S]\n" + QByteArray(4000, 'x') + "\n";
    put(old);
    // The file size limit makes the write of the new content fail after some bytes.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = ini::WriteString(path(), u"S"_s, u"K"_s, u"v"_s);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(bytes(), old);
    const QStringList left = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{u"test.ini"_s, u"test.ini.lock"_s})); // no temporary file left
}

TEST_F(IniWrite, ReadOnlyFileIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    put("[S]\nA=1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0444), 0);
    EXPECT_FALSE(ini::WriteString(path(), u"S"_s, u"A"_s, u"2"_s));
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0), 0);
    EXPECT_FALSE(ini::WriteString(path(), u"S"_s, u"A"_s, u"2"_s)); // unreadable: never rebuilt from nothing
    ::chmod(QFile::encodeName(path()).constData(), 0644);
    EXPECT_EQ(bytes(), "[S]\nA=1\n");
}

} // namespace
