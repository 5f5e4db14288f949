#include "framework/log.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

TEST(ValidateNumberText, FirstFailingTestDecides) {
    // Texts built in the user's locale, as the text boxes hold them.
    const QLocale user = QLocale::system();
    const QString twoAndHalf = user.toString(2.5);
    const struct {
        QString text;
        int step;
        int message;
        QVariantList params;
    } cases[] = {
        {QString(), 1, 701, {}},
        {QStringLiteral("   "), 1, 701, {}},
        {QStringLiteral("abc"), 1, 701, {}},
        {QStringLiteral("12abc"), 1, 701, {}},
        {twoAndHalf, 1, 702, {}},
        {QStringLiteral("0"), 1, 703, {1, 1440}},
        {QStringLiteral("-5"), 1, 703, {1, 1440}},
        {QStringLiteral("1441"), 1, 703, {1, 1440}},
        {QStringLiteral("99999999999"), 1, 703, {1, 1440}},
        {QStringLiteral("1"), 1, 0, {}},
        {QStringLiteral("1440"), 1, 0, {}},
        {QStringLiteral(" 60 "), 1, 0, {}},
        {QStringLiteral("12"), 5, 704, {5}},
        {QStringLiteral("15"), 5, 0, {}},
        {QStringLiteral("1E3"), 5, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QVariantList params{QStringLiteral("stale")};
        EXPECT_EQ(fw::ValidateNumberText(c.text, 1, 1440, c.step, &params), c.message);
        EXPECT_EQ(params, c.params);
    }
}

TEST(ValidateNumberText, BoundsAreCheckedAsLongs) {
    EXPECT_EQ(fw::ValidateNumberText(QStringLiteral("2147483647"), 0, 2147483647, 1), 0);
    EXPECT_EQ(fw::ValidateNumberText(QStringLiteral("2147483648"), 0, 2147483647, 1), 703);
    EXPECT_EQ(fw::ValidateNumberText(QStringLiteral("-2147483648"), -2147483647 - 1, 0, 1), 0);
}

} // namespace
