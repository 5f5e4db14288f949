// The update answer as the program reads it, and which update code may run.
#include "framework/help/update_answer.h"
#include "framework/help/update_signature.h"
#include "update_signing.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace fw::help;
using fw::help::testing::AnswerPage;
using fw::help::testing::TestSigner;

namespace {

class GermanLocale {
public:
    GermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanLocale() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST(UpdateAnswer, RetcodeGivesTheDaysUntilTheNextCheckInEveryLocale) {
    const struct {
        const char *content;
        double days;
    } cases[] = {{"0;7", 7},  {"0;0.5", 0.5}, {"5", 1},     {"0;abc", 0}, {"1;2.25;9", 2.25},
                 {"0; 3", 3}, {"0;", 0},      {"0;1,5", 1}, {"0;-1", -1}, {";12", 12}};
    for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<GermanLocale> german;
        if (pass == 1) german = std::make_unique<GermanLocale>();
        for (const auto &c : cases)
            EXPECT_DOUBLE_EQ(RetcodeDays(QString::fromLatin1(c.content)), c.days)
                << c.content << " pass " << pass;
    }
}

TEST(UpdateAnswer, ItemsComeFromTheirMetaElementsAndTheCodeElement) {
    const QByteArray html =
        "<html><head><meta name=\"retcode\" content=\"0;7\">"
        "<meta name=\"href\" content=\"https://www.quenlor.example/get\r\nit.htm\">"
        "<meta name=\"message\" content=\"A &lt;new&gt; version\" title=\"News\">"
        "<meta name=\"message\" content=\"second\">"
        "<meta name=\"codeversion\" content=\"2.0.0\"><meta name=\"signature\" content=\"abc=\">"
        "</head><body><p id=\"update\">x</p>"
        "<script id=\"code\" type=\"text/plain\">Sub Main\r\n  s = \"a\" & \"<b>&amp;\"\rEnd Sub\r\n</script>"
        "<div id=\"code\">not this one</div></body></html>";
    const UpdateAnswer a = ParseUpdateAnswer(html);
    EXPECT_EQ(a.retcode, u"0;7");
    EXPECT_EQ(a.href, u"https://www.quenlor.example/get\nit.htm"); // the parser makes line ends LF
    EXPECT_EQ(a.message, u"A <new> version");
    EXPECT_EQ(a.messageTitle, u"News");
    EXPECT_EQ(a.codeVersion, u"2.0.0");
    EXPECT_EQ(a.signature, u"abc=");
    EXPECT_TRUE(a.update);
    // Raw text, line ends made LF, nothing else changed.
    EXPECT_EQ(a.code, u"Sub Main\n  s = \"a\" & \"<b>&amp;\"\nEnd Sub\n");

    const UpdateAnswer none =
        ParseUpdateAnswer("<html><body><div id=\"code\"></div>Nothing new</body></html>");
    EXPECT_TRUE(none.retcode.isEmpty());
    EXPECT_TRUE(none.href.isEmpty());
    EXPECT_TRUE(none.message.isEmpty());
    EXPECT_TRUE(none.code.isEmpty());
    EXPECT_FALSE(none.update);
    EXPECT_TRUE(ParseUpdateAnswer(QByteArray()).code.isEmpty());
    // Code in an ordinary element is its inner HTML as the page spells it.
    EXPECT_EQ(ParseUpdateAnswer("<div id=\"code\">Sub Main<br>End Sub</div>").code, u"Sub Main<br>End Sub");
}

TEST(UpdateAnswer, OnlyGenuineCodeForANewerVersionMayRun) {
    TestSigner maker, other;
    ASSERT_TRUE(maker.ok() && other.ok());
    const ProgramVersion running{1, 4, 20};
    const QString key = maker.PublicKey();
    const QString code = QStringLiteral("Sub Main\n  Updater.OpenUrl \"https://x.example/\"\nEnd Sub\n");
    const QString good = maker.Sign(QStringLiteral("1.5.0"), code);
    ASSERT_FALSE(good.isEmpty());
    QString flipped = good;
    flipped[3] = flipped[3] == u'A' ? u'B' : u'A';
    const struct {
        const char *what;
        QString key, signature, version, code;
        bool runs;
    } cases[] = {
        {"genuine", key, good, QStringLiteral("1.5.0"), code, true},
        {"genuine, newer revision", key, maker.Sign(QStringLiteral("1.4.21"), code), QStringLiteral("1.4.21"),
         code, true},
        {"other code", key, good, QStringLiteral("1.5.0"), code + u' ', false},
        {"version changed after signing", key, good, QStringLiteral("1.6.0"), code, false},
        {"older version", key, maker.Sign(QStringLiteral("1.4.3"), code), QStringLiteral("1.4.3"), code,
         false},
        {"same version", key, maker.Sign(QStringLiteral("1.4.20"), code), QStringLiteral("1.4.20"), code,
         false},
        {"no signature", key, QString(), QStringLiteral("1.5.0"), code, false},
        {"signature changed", key, flipped, QStringLiteral("1.5.0"), code, false},
        {"signature with blanks", key, u' ' + good, QStringLiteral("1.5.0"), code, false},
        {"signature without padding", key, QString(good).remove(u'='), QStringLiteral("1.5.0"), code, false},
        {"signature too short", key, QString::fromLatin1(QByteArray(63, 'x').toBase64()),
         QStringLiteral("1.5.0"), code, false},
        {"other key", other.PublicKey(), good, QStringLiteral("1.5.0"), code, false},
        {"key too short", QString::fromLatin1(QByteArray(31, 'k').toBase64()), good, QStringLiteral("1.5.0"),
         code, false},
        {"empty key", QString(), good, QStringLiteral("1.5.0"), code, false},
        {"version not three numbers", key, maker.Sign(QStringLiteral("2.0"), code), QStringLiteral("2.0"),
         code, false},
        {"version with letters", key, maker.Sign(QStringLiteral("2.0.1b"), code), QStringLiteral("2.0.1b"),
         code, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateCodeMayRun(c.key, c.signature, c.version, c.code, running), c.runs) << c.what;

    // Versions compare as numbers, not as text.
    EXPECT_TRUE(IsNewerVersion(QStringLiteral("1.10.0"), {1, 9, 99}));
    EXPECT_FALSE(IsNewerVersion(QStringLiteral("1.9.99"), {1, 10, 0}));
    EXPECT_TRUE(IsNewerVersion(QStringLiteral("2.0.0"), {1, 99, 999}));
}

TEST(UpdateAnswer, ASignedPageVerifiesAsTheParserGivesIt) {
    TestSigner maker;
    ASSERT_TRUE(maker.ok());
    const QString code = QStringLiteral("Sub Main\n  MsgBox \"Größer & <besser>\"\nEnd Sub\n");
    AnswerPage page;
    page.codeVersion = QStringLiteral("3.0.0");
    page.code = QString(code).replace(u'\n', QStringLiteral("\r\n")); // sent with CR LF
    page.signature = maker.Sign(page.codeVersion, code);
    const UpdateAnswer a = ParseUpdateAnswer(page.Html());
    EXPECT_EQ(a.code, code);
    EXPECT_TRUE(UpdateCodeMayRun(maker.PublicKey(), a.signature, a.codeVersion, a.code, {2, 9, 9}));
}
