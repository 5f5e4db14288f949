#include "framework/hardcore_tools.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace {

TEST(PlatformTests, CountsAsNtWithVistaAudio) {
    EXPECT_TRUE(fw::IsNT());
    EXPECT_TRUE(fw::IsVista());
    EXPECT_FALSE(fw::IsRunningInIDE());
}

TEST(PlatformTests, OsVersionIsCodeAndThreeNumbersJoinedByDelimiter) {
    const QString v = fw::GetOSVersion(QStringLiteral("."));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^LX\\.\\d+\\.\\d+\\.\\d+$")).match(v).hasMatch())
        << v.toStdString();
    EXPECT_EQ(fw::GetOSVersion(QStringLiteral("--")).split(QStringLiteral("--")), v.split(QLatin1Char('.')));
}

TEST(TextHelpers, StripNullCutsAtFirstNul) {
    EXPECT_EQ(fw::StripNull(QStringLiteral("abc") + QChar(0) + QStringLiteral("def")), QStringLiteral("abc"));
    EXPECT_EQ(fw::StripNull(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(fw::StripNull(QString(QChar(0))), QString());
}

TEST(TextHelpers, IsArrayEmpty) {
    EXPECT_TRUE(fw::IsArrayEmpty(QByteArray()));
    EXPECT_FALSE(fw::IsArrayEmpty(QByteArray(1, 'x')));
    EXPECT_TRUE(fw::IsArrayEmpty(std::vector<int>{}));
}

TEST(CopyStringToBytes, EmptyArrayTakesTheTextsSingleBytes) {
    QByteArray bytes;
    QString text = QStringLiteral("Radio \u00e9\u20ac\u4e00");
    fw::CopyStringToBytes(bytes, text);
    EXPECT_EQ(bytes, QByteArray("Radio \xe9\x80?"));
    EXPECT_EQ(text, QStringLiteral("Radio \u00e9\u20ac\u4e00"));
}

TEST(CopyStringToBytes, ShortTextIsPaddedWithNulsInPlace) {
    QByteArray bytes(64, 'x');
    QString text = QStringLiteral("0123456789");
    fw::CopyStringToBytes(bytes, text);
    EXPECT_EQ(bytes, QByteArray("0123456789") + QByteArray(54, '\0'));
    EXPECT_EQ(text.size(), 64);
    EXPECT_EQ(text.left(10), QStringLiteral("0123456789"));
    EXPECT_EQ(text.mid(10), QString(54, QChar(0)));
}

TEST(CopyStringToBytes, LongTextIsCutWithoutTerminator) {
    QByteArray bytes(4, 'x');
    QString text = QStringLiteral("abcdef");
    fw::CopyStringToBytes(bytes, text);
    EXPECT_EQ(bytes, QByteArray("abcd"));
    EXPECT_EQ(text, QStringLiteral("abcdef"));
}

TEST(NumberHelpers, LowWordAndLowByte) {
    EXPECT_EQ(fw::LoWord(0x12345678), 0x5678);
    EXPECT_EQ(fw::LoWord(0x0001FFFF), -1);
    EXPECT_EQ(fw::LoWord(-65536), 0);
    EXPECT_EQ(fw::LoByte(std::int16_t(0x1234)), 0x34);
    EXPECT_EQ(fw::LoByte(std::int16_t(-1)), 0xFF);
}

TEST(NumberHelpers, MaxAndMinGiveSecondWhenEqual) {
    EXPECT_EQ(fw::Max(3, 5), 5);
    EXPECT_EQ(fw::Max(5, 3), 5);
    EXPECT_EQ(fw::Min(3, 5), 3);
    EXPECT_EQ(fw::Min(5.5, 3.25), 3.25);
    // Equal values: the second argument comes back.
    const double negZero = -0.0;
    EXPECT_TRUE(std::signbit(fw::Max(0.0, negZero)));
    EXPECT_TRUE(std::signbit(fw::Min(0.0, negZero)));
}

TEST(CleanNames, CleanPathAndCleanFileName) {
    const struct {
        QString in, path, file;
    } cases[] = {
        {QStringLiteral("  AC/DC: Back in Black?  "), QStringLiteral("AC/DC_ Back in Black_"),
         QStringLiteral("AC_DC_ Back in Black_")},
        {QStringLiteral("Rock\\Live: 1999"), QStringLiteral("Rock\\Live_ 1999"),
         QStringLiteral("Rock_Live_ 1999")},
        {QStringLiteral(" a\\b "), QStringLiteral("a\\b"), QStringLiteral("a_b")},
        {QStringLiteral("Rock/Live"), QStringLiteral("Rock/Live"), QStringLiteral("Rock_Live")},
        {QStringLiteral("a*b?c\"d<e>f|g"), QStringLiteral("a_b_c_d_e_f_g"), QStringLiteral("a_b_c_d_e_f_g")},
        // Only blanks are trimmed, and trimming comes before the separators are replaced;
        // control characters become "_".
        {QStringLiteral("\tx\t"), QStringLiteral("_x_"), QStringLiteral("_x_")},
        {QStringLiteral("a\x01"
                        "b\x1B[31mc\u0085\x7F"),
         QStringLiteral("a_b_[31mc__"), QStringLiteral("a_b_[31mc__")},
        {QStringLiteral(" / "), QStringLiteral("/"), QStringLiteral("_")},
        {QStringLiteral("   "), QString(), QString()},
        // A file name never starts with a dot (a hidden file); a path keeps them for the
        // folder rules.
        {QStringLiteral(".."), QStringLiteral(".."), QStringLiteral("__")},
        {QStringLiteral(" .hidden. "), QStringLiteral(".hidden."), QStringLiteral("_hidden.")},
        {QStringLiteral("../up"), QStringLiteral("../up"), QStringLiteral("___up")},
        {QStringLiteral("a.b"), QStringLiteral("a.b"), QStringLiteral("a.b")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(fw::CleanPath(c.in), c.path);
        EXPECT_EQ(fw::CleanFileName(c.in), c.file);
    }
}

// A name made from long media data fits the file system with its clash suffix and extension,
// cut between characters.
TEST(CleanNames, LongNamesAreCutAtACharacterBoundary) {
    const int room = fw::kNameMaxBytes - fw::kSongNameRoom;
    const struct {
        const char *name;
        QString in;
        int bytes;    // of the clean name
        QString tail; // its last characters
    } cases[] = {
        {"ascii", QString(300, u'a'), room, QStringLiteral("aaa")},
        {"two-byte letters", QString(200, QChar(0xE4)), room - 1, QString(2, QChar(0xE4))},
        {"letters with accents", QString::fromUtf16(u"e\u0301").repeated(100), room - 2,
         QString::fromUtf16(u"e\u0301")},
        {"pairs of UTF-16 units", QString::fromUtf16(u"\U0001F600").repeated(100), room - 3,
         QString::fromUtf16(u"\U0001F600")},
        {"blank at the cut", QString(room - 1, u'a') + QStringLiteral(" bcd"), room - 1,
         QStringLiteral("aa")},
        {"fits as it is", QString(room, u'b'), room, QStringLiteral("bb")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString clean = fw::CleanFileName(c.in);
        EXPECT_EQ(clean.toUtf8().size(), c.bytes);
        EXPECT_TRUE(clean.endsWith(c.tail)) << clean.right(4).toStdString();
        EXPECT_TRUE(c.in.startsWith(clean));
        EXPECT_LE((clean + QStringLiteral(" (9999).mp3")).toUtf8().size(), fw::kNameMaxBytes);
    }
    EXPECT_EQ(fw::FitNameBytes(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    EXPECT_EQ(fw::FitNameBytes(QStringLiteral("abc"), 2), QStringLiteral("ab"));
    EXPECT_EQ(fw::FitNameBytes(QString(3, QChar(0xE4)), 1), QString());
}

TEST(GetPathPart, AllPartsOfSampleAndEdgePaths) {
    const struct {
        QString path;
        int part;
        QString expected;
    } cases[] = {
        {QStringLiteral("/Music/Rock/song.mp3"), 1, QStringLiteral("song")},
        {QStringLiteral("/Music/Rock/song.mp3"), 2, QStringLiteral("mp3")},
        {QStringLiteral("/Music/Rock/song.mp3"), 3, QStringLiteral("song.mp3")},
        {QStringLiteral("/Music/Rock/song.mp3"), 4, QStringLiteral("Music/Rock")},
        {QStringLiteral("/Music/Rock/song.mp3"), 5, QStringLiteral("Rock")},
        {QStringLiteral("/Music/Rock/song.mp3"), 6, QStringLiteral("/Music/Rock")},
        {QStringLiteral("/Music/Rock/song.mp3"), 7, QStringLiteral("/")},
        {QStringLiteral("/home/John.DOMAIN"), 1, QStringLiteral("John")},
        {QStringLiteral("/song"), 2, QString()},
        {QStringLiteral("/song"), 1, QStringLiteral("song")},
        {QStringLiteral("/folder/"), 3, QString()},
        {QStringLiteral("/folder/"), 1, QString()},
        {QStringLiteral("/folder/"), 6, QStringLiteral("/folder")},
        {QStringLiteral("/folder/"), 5, QStringLiteral("folder")},
        {QStringLiteral("/a.b/c"), 1, QStringLiteral("c")},
        {QStringLiteral("/a.b/c"), 2, QString()},
        {QStringLiteral("song.mp3"), 1, QString()},
        {QStringLiteral("song.mp3"), 2, QString()},
        {QStringLiteral("music/song.mp3"), 4, QString()},
        {QStringLiteral("music/song.mp3"), 7, QString()},
        {QStringLiteral("music/song.mp3"), 6, QStringLiteral("music")},
        {QStringLiteral("//server/share/song.mp3"), 4, QStringLiteral("/server/share")},
        {QStringLiteral("/Music/song.mp3"), 0, QString()},
        {QStringLiteral("/Music/song.mp3"), 8, QString()},
        {QString(), 1, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " part " + std::to_string(c.part));
        EXPECT_EQ(fw::GetPathPart(c.path, c.part), c.expected);
    }
}

} // namespace
