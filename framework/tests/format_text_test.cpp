#include "framework/log.h"

#include <gtest/gtest.h>

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

TEST(FormatText, FillsNumberedPlaceholders) {
    const struct {
        const char *templ;
        QVariantList params;
        QString expected;
    } cases[] = {
        {"%1 - %2", {S("Artist"), S("Title")}, S("Artist - Title")},
        {"%1", {S("a"), S("b")}, S("a")},
        {"%3", {S("a")}, S("%3")},
        {"%1%1%1", {S("ab")}, S("ababab")},
        {"%1 %2", {7, -2.5}, S("7 -2.5")},
        {"no placeholders", {S("a")}, S("no placeholders")},
        {"%1", {}, S("%1")},
        {"%01 % 1 %%1", {S("x")}, S("%01 % 1 %x")},
        // A parameter's text is searched by the later passes, not by its own.
        {"%1-%2", {S("x%2"), S("y")}, S("xy-y")},
        {"%2 %1", {S("%2"), S("b")}, S("b b")},
        {"%1 %2", {S("%1"), S("%2")}, S("%1 %2")},
        {"%1", {S("%1%1"), S("b")}, S("%1%1")},
        {"%2", {S("a"), S("%1")}, S("%1")},
        // %10 holds "%1": with ten parameters it takes parameter 1 and keeps its digit.
        {"%10 %2", {S("a"), S("b"), 3, 4, 5, 6, 7, 8, 9, 10}, S("a0 b")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templ);
        EXPECT_EQ(fw::FormatText(S(c.templ), c.params), c.expected);
    }
}

TEST(FormatText, PlaceholderInAParameterSurvivesForASecondCall) {
    const QString first =
        fw::FormatText(S("lame %5 \"%6\" \"%7\""), {1, 2, 3, 4, S("%1"), S("in.wav"), S("out")});
    EXPECT_EQ(first, S("lame %1 \"in.wav\" \"out\""));
    EXPECT_EQ(fw::FormatText(first, {S("-V2")}), S("lame -V2 \"in.wav\" \"out\""));
}

TEST(FormatText, ValueWithoutTextFormGivesEmptyResult) {
    EXPECT_EQ(fw::FormatText(S("%1 %2"), {S("a"), QVariant::fromValue(nullptr)}), QString());
}

} // namespace
