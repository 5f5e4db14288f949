// Decoding of page text: stray UTF-8 bytes, named references, percent escapes.
#include "recorder/providers/convert_codes.h"
#include <gtest/gtest.h>

using providers::ConvertCodes;
using providers::DecodeUtf8Bytes;

namespace {

QString U(const char16_t *s) {
    return QString::fromUtf16(s);
}

TEST(ConvertCodes, DecodesAsThePageMeantIt) {
    const struct {
        const char *name;
        QString in, out;
    } cases[] = {
        {"utf8 pair of a-umlaut", U(u"\u00C3\u00A4"), U(u"\u00E4")},
        {"three-byte lead E1", U(u"\u00E1\u00BA\u00BD"), U(u"\u1EBD")},
        {"lead C2 stays", U(u"\u00C2\u00A9"), U(u"\u00C2\u00A9")},
        {"lead without follower", U(u"x\u00C3"), U(u"x\u00C3")},
        {"E1 before the end keeps both", U(u"\u00E1\u00A9"), U(u"\u00E1\u00A9")},
        {"auml", QStringLiteral("K&auml;se"), U(u"K\u00E4se")},
        {"Auml", QStringLiteral("&Auml;rger"), U(u"\u00C4rger")},
        {"other letter case stays", QStringLiteral("&AUML;"), QStringLiteral("&AUML;")},
        {"amp then another", QStringLiteral("&amp;eacute;"), U(u"\u00E9")},
        {"quot before amp stays once", QStringLiteral("&amp;quot;"), QStringLiteral("&quot;")},
        {"nbsp is a blank", QStringLiteral("a&nbsp;b"), QStringLiteral("a b")},
        {"trade", QStringLiteral("X&trade;"), U(u"X\u2122")},
        {"numeric reference stays", QStringLiteral("&#228;"), QStringLiteral("&#228;")},
        {"percent letters", QStringLiteral("%41%42"), QStringLiteral("AB")},
        {"double percent", QStringLiteral("100%% sure"), QStringLiteral("100% sure")},
        {"percent zero at end", QStringLiteral("abc%0"), QStringLiteral("abc")},
        {"percent one digit at end", QStringLiteral("abc%4"), QStringLiteral("abc")},
        {"percent at end stays", QStringLiteral("abc%"), QStringLiteral("abc%")},
        {"percent not hex stays", QStringLiteral("50%off"), QStringLiteral("50%off")},
        {"percent utf8 pair", QStringLiteral("K%C3%A4se"), U(u"K\u00E4se")},
        {"escaped percent sign is read again", QStringLiteral("%2541"), QStringLiteral("A")},
        {"outside the code page passes", U(u"\u4E2D\u6587 \u00C3\u00A4"), U(u"\u4E2D\u6587 \u00E4")},
        {"empty", QString(), QString()},
        // Latin-1 page text: a possible lead before a byte that is no continuation byte stays.
        {"latin-1 umlauts", U(u"Stra\u00DFe \u00C4\u00D6\u00DC"), U(u"Stra\u00DFe \u00C4\u00D6\u00DC")},
        {"latin-1 nordic", U(u"\u00C6\u00F8\u00E5"), U(u"\u00C6\u00F8\u00E5")},
        {"latin-1 A-tilde before e-acute", U(u"\u00C3\u00E9"), U(u"\u00C3\u00E9")},
        {"latin-1 E1 before a letter", U(u"\u00E1\u00BA\u00E9"), U(u"\u00E1\u00BA\u00E9")},
        {"latin-1 E1 before an accented pair", U(u"\u00E1\u00E9\u00BA"), U(u"\u00E1\u00E9\u00BA")},
        {"percent latin-1 stays", QStringLiteral("%C4%D6"), U(u"\u00C4\u00D6")},
        // Real UTF-8 read as bytes still joins, also beside Latin-1 text.
        {"utf8 capitals", U(u"\u00C3\u201E\u00C3\u2013"), U(u"\u00C4\u00D6")},
        {"utf8 last continuation byte", U(u"\u00C3\u00BF"), U(u"\u00FF")},
        {"utf8 lead C6", U(u"\u00C6\u2019"), U(u"\u0192")},
        {"utf8 after latin-1", U(u"\u00C4 \u00C3\u00A4"), U(u"\u00C4 \u00E4")},
        {"utf8 three bytes in a word", U(u"x\u00E1\u00BA\u00BDy"), U(u"x\u1EBDy")},
        // A Latin-1 capital before a no-break space or a symbol is no UTF-8 pair unless the
        // text around it shows UTF-8 read as bytes.
        {"latin-1 A-ring before a no-break space", U(u"P\u00C5\u00A0SCEN"), U(u"P\u00C5\u00A0SCEN")},
        {"latin-1 A-ring before nbsp reference", QStringLiteral("P\u00C5&nbsp;SCEN"), U(u"P\u00C5 SCEN")},
        {"latin-1 A-umlaut before guillemets", U(u"\u00C4\u00ABLive\u00BB"), U(u"\u00C4\u00ABLive\u00BB")},
        {"latin-1 AE before registered", U(u"\u00C6\u00AE Brand"), U(u"\u00C6\u00AE Brand")},
        {"latin-1 AE before registered alone", U(u"\u00C6\u00AE"), U(u"\u00C6\u00AE")},
        {"latin-1 A-tilde before nbsp", U(u"S\u00C3\u00A0O"), U(u"S\u00C3\u00A0O")},
        {"latin-1 symbol elsewhere keeps the pair", U(u"\u00C3\u00A4 \u00B0"), U(u"\u00C3\u00A4 \u00B0")},
        {"references make no pair", QStringLiteral("&Auml;&laquo;Live&raquo;"), U(u"\u00C4\u00ABLive\u00BB")},
        {"references make no pair alone", QStringLiteral("&AElig;&reg; Brand"), U(u"\u00C6\u00AE Brand")},
        // Real UTF-8 of such a pair inside a word or beside another sequence still joins.
        {"utf8 z-caron in a word", U(u"\u00C5\u00BEivot"), U(u"\u017Eivot")},
        {"utf8 S-caron before a small letter", U(u"\u00C5\u00A0koda"), U(u"\u0160koda")},
        {"utf8 a-grave after a small letter", U(u"voil\u00C3\u00A0"), U(u"voil\u00E0")},
        {"utf8 dotless i in a word", U(u"K\u00C4\u00B1z"), U(u"K\u0131z")},
        {"utf8 two such pairs", U(u"\u00C5\u00BE\u00C5\u00A1"), U(u"\u017E\u0161")},
        {"utf8 pair beside a dash sequence", U(u"\u00C6\u00B0 \u00E2\u20AC\u201C"),
         U(u"\u01B0 \u00E2\u20AC\u201C")},
        {"percent utf8 z-caron in a word", QStringLiteral("%C5%BEivot"), U(u"\u017Eivot")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConvertCodes(c.in), c.out) << c.name << ": " << qPrintable(ConvertCodes(c.in));
}

TEST(ConvertCodes, Utf8BytesToCodeByCount) {
    EXPECT_EQ(providers::Utf8BytesToCode({0x41}), 0x41);
    EXPECT_EQ(providers::Utf8BytesToCode({0xC3, 0xA4}), 0xE4);
    EXPECT_EQ(providers::Utf8BytesToCode({0xE2, 0x82, 0xAC}), 0x20AC);
    EXPECT_EQ(providers::Utf8BytesToCode({}), 0);
    EXPECT_EQ(providers::Utf8BytesToCode({1, 2, 3, 4}), 0);
    // Windows-1252 characters of the upper half reduce to their bytes first.
    EXPECT_EQ(DecodeUtf8Bytes(U(u"\u00C3\u201E")), U(u"\u00C4"));
}

} // namespace
