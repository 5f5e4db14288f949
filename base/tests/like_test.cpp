#include "base/errors.h"
#include "base/like.h"

#include <gtest/gtest.h>

using namespace vb;
using namespace Qt::StringLiterals;

namespace {

struct LikeCase {
    const char16_t *text, *pattern;
    bool sensitive, insensitive;
};

void expectCases(std::initializer_list<LikeCase> cases) {
    for (const LikeCase &c : cases) {
        const QString text = QString::fromUtf16(c.text), pattern = QString::fromUtf16(c.pattern);
        SCOPED_TRACE((text + u" Like "_s + pattern).toStdString());
        EXPECT_EQ(Like(text, pattern), c.sensitive);
        EXPECT_EQ(Like(text, pattern, Qt::CaseInsensitive), c.insensitive);
        EXPECT_EQ(LikePattern(pattern, Qt::CaseInsensitive).matches(text), c.insensitive);
    }
}

} // namespace

TEST(Like, SingleCharacterWildcards) {
    expectCases({
        {u"aBc", u"a?c", true, true},
        {u"ac", u"a?c", false, false},
        {u"abbc", u"a?c", false, false},
        {u"a5c", u"a#c", true, true},
        {u"abc", u"a#c", false, false},
        {u"Abc", u"abc", false, true},
        {u"abc", u"abc", true, true},
        {u"abc", u"ab", false, false},
        {u"", u"", true, true},
        {u"a", u"", false, false},
        {u"\U0001F3B5x", u"?x", true, true},
        {u"Ärger", u"ärger", false, true},
        {u"a]b", u"a]b", true, true},
        {u"a!b", u"a!b", true, true},
        {u"a-b", u"a-b", true, true},
    });
}

TEST(Like, StarMatchesAnyRun) {
    expectCases({
        {u"", u"*", true, true},
        {u"anything", u"*", true, true},
        {u"Artist - Title", u"*Title", true, true},
        {u"Artist - Title", u"*title", false, true},
        {u"Artist - Title", u"Art*", true, true},
        {u"Artist - Title", u"*ist*tit*", false, true},
        {u"Artist - Title", u"*ist*Tit*", true, true},
        {u"abcbc", u"a*bc", true, true},
        {u"abcbd", u"a*bc", false, false},
        {u"abc", u"a**c", true, true},
        {u"ab", u"a*b*", true, true},
        {u"ab", u"a*?*b", false, false},
        {u"axb", u"a*?*b", true, true},
        {u"mississippi", u"m*iss*ppi", true, true},
        {u"mississippi", u"m*iss*x", false, false},
    });
}

TEST(Like, CharacterLists) {
    expectCases({
        {u"b", u"[abc]", true, true},
        {u"B", u"[abc]", false, true},
        {u"d", u"[abc]", false, false},
        {u"d", u"[!abc]", true, true},
        {u"B", u"[!abc]", true, false},
        {u"m", u"[a-z]", true, true},
        {u"M", u"[a-z]", false, true},
        {u"m", u"[A-Z]", false, true},
        {u"5", u"[!0-9]", false, false},
        {u"x", u"[!0-9]", true, true},
        {u"-", u"[-a]", true, true},
        {u"-", u"[a-]", true, true},
        {u"b", u"[a-]", false, false},
        {u"-", u"[!-]", false, false},
        {u"[", u"[[]", true, true},
        {u"*", u"[*]", true, true},
        {u"x", u"[*]", false, false},
        {u"?", u"[?]", true, true},
        {u"#", u"[#]", true, true},
        {u"!", u"[a!]", true, true},
        {u"ab", u"a[]b", true, true},
        {u"axb", u"a[!]b", true, true},
        {u"Track 07.mp3", u"Track [0-9][0-9].mp3", true, true},
        {u"Track 7.mp3", u"Track [0-9][0-9].mp3", false, false},
        {u"a1b2", u"[a-c]#[!0-9]#", true, true},
    });
}

TEST(Like, MalformedPatternIsAnError) {
    for (const char16_t *p : {u"[a-", u"[", u"abc[", u"[!", u"[z-a]", u"x*[9-0]*"}) {
        const QString pattern = QString::fromUtf16(p);
        SCOPED_TRACE(pattern.toStdString());
        EXPECT_FALSE(IsValidLikePattern(pattern));
        EXPECT_THROW(Like(u"a"_s, pattern), PatternError);
        try {
            LikePattern lp(pattern);
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.number, 93);
        }
    }
    for (const char16_t *p : {u"", u"]", u"[]", u"[a-a]", u"a*?#[!x]"}) {
        SCOPED_TRACE(QString::fromUtf16(p).toStdString());
        EXPECT_TRUE(IsValidLikePattern(QString::fromUtf16(p)));
    }
}

TEST(Like, EscapedLiteralMatchesOnlyItself) {
    for (const char16_t *t : {u"What? [Live] #1 *remix*", u"plain", u"[!a-z]", u""}) {
        const QString text = QString::fromUtf16(t);
        SCOPED_TRACE(text.toStdString());
        const QString pattern = EscapeLike(text);
        EXPECT_TRUE(IsValidLikePattern(pattern));
        EXPECT_TRUE(Like(text, pattern));
        EXPECT_FALSE(Like(text + u'x', pattern));
    }
    EXPECT_FALSE(Like(u"Whatx"_s, EscapeLike(u"What?"_s)));
}

TEST(Like, ManyStarsDoNotBacktrackExponentially) {
    // A naive recursive matcher needs about 40^20 steps here.
    const QString text = QString(40, u'a');
    QString pattern;
    for (int i = 0; i < 20; ++i) pattern += u"*a"_s;
    EXPECT_TRUE(Like(text, pattern));
    EXPECT_FALSE(Like(text, pattern + u"*b"_s));
    EXPECT_FALSE(Like(QString(2000, u'a'), QString(u"*a"_s).repeated(200) + u"*b"_s));
}
