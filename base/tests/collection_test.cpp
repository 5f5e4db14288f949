#include "base/collection.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace vb;
using namespace Qt::StringLiterals;

namespace {

QStringList values(const Collection<QString> &c) {
    QStringList out;
    for (int i = 1; i <= c.Count(); ++i) out << c.Item(i);
    return out;
}

} // namespace

TEST(Collection, KeepsOrderAndPlacesBeforeOrAfter) {
    struct Case {
        int before, after;
        QStringList result;
    };
    const Case cases[] = {
        {0, 0, {u"a"_s, u"b"_s, u"c"_s, u"x"_s}}, {1, 0, {u"x"_s, u"a"_s, u"b"_s, u"c"_s}},
        {3, 0, {u"a"_s, u"b"_s, u"x"_s, u"c"_s}}, {0, 1, {u"a"_s, u"x"_s, u"b"_s, u"c"_s}},
        {0, 3, {u"a"_s, u"b"_s, u"c"_s, u"x"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.before << " after " << c.after);
        Collection<QString> col;
        for (const QString &v : {u"a"_s, u"b"_s, u"c"_s}) col.Add(v, v.toUpper());
        col.Add(u"x"_s, u"X"_s, c.before, c.after);
        EXPECT_EQ(values(col), c.result);
        EXPECT_EQ(col.Item(u"x"_s), u"x"_s);
    }
}

TEST(Collection, KeysAreUniqueIgnoringCase) {
    Collection<int> col;
    col.Add(1, u"Radio One"_s);
    col.Add(2);
    col.Add(3, QString());
    EXPECT_EQ(col.Count(), 3);
    EXPECT_TRUE(col.Exists(u"RADIO ONE"_s));
    EXPECT_FALSE(col.Exists(QString()));
    EXPECT_EQ(col.Item(u"radio one"_s), 1);
    EXPECT_EQ(col.KeyAt(1), u"Radio One"_s);
    EXPECT_EQ(col.KeyAt(2), QString());
    try {
        col.Add(4, u"radio ONE"_s);
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const Error &e) {
        EXPECT_EQ(e.number, 457);
    }
    EXPECT_EQ(col.Count(), 3);
    col.Item(u"Radio one"_s) = 10;
    EXPECT_EQ(col.Item(1), 10);
}

// Key lookups agree with the case-insensitive comparison, beyond ASCII too.
TEST(Collection, KeyLookupsFoldCaseAsTheComparisonDoes) {
    const QString pairs[][2] = {
        {u"Ärger über"_s, u"äRGER ÜBER"_s},
        {u"\U00010400x"_s, u"\U00010428X"_s},
        {u"straße"_s, u"STRASSE"_s},
        {u"Σίσυφος"_s, u"ΣΊΣΥΦΟΣ"_s},
        {u"İ"_s, u"i"_s},
        {u"a b"_s, u"a  b"_s},
    };
    for (const auto &p : pairs) {
        SCOPED_TRACE(p[1].toStdString());
        Collection<int> col;
        col.Add(1, p[0]);
        EXPECT_EQ(col.Exists(p[1]), p[0].compare(p[1], Qt::CaseInsensitive) == 0);
    }
    Collection<int> col;
    for (int i = 0; i < 20000; ++i) col.Add(i, u"Song %1"_s.arg(i));
    EXPECT_TRUE(col.Exists(u"SONG 19999"_s));
    col.Remove(1);
    EXPECT_FALSE(col.Exists(u"song 0"_s));
    col.Clear();
    EXPECT_FALSE(col.Exists(u"song 5"_s));
    col.Add(5, u"song 5"_s);
    EXPECT_EQ(col.Item(u"SONG 5"_s), 5);
}

TEST(Collection, RemovesByIndexOrKey) {
    Collection<int> col;
    for (int i = 1; i <= 4; ++i) col.Add(i, u"k"_s + QString::number(i));
    col.Remove(u"K2"_s);
    col.Remove(1);
    ASSERT_EQ(col.Count(), 2);
    EXPECT_EQ(col.Item(1), 3);
    EXPECT_FALSE(col.Exists(u"k2"_s));
    col.Add(2, u"k2"_s); // a removed key can be used again
    EXPECT_EQ(col.Item(3), 2);
    col.Clear();
    EXPECT_EQ(col.Count(), 0);
}

// Keys stay found by their items as a long collection grows, gets items placed in front and
// loses some; AddNew refuses a key held in any case, and unkeyed items never clash.
TEST(Collection, KeysFollowTheirItemsThroughGrowthInsertionsAndRemovals) {
    Collection<int> col;
    col.Reserve(10);
    for (int i = 0; i < 500; ++i) EXPECT_TRUE(col.AddNew(i, u"Key "_s + QString::number(i)));
    EXPECT_FALSE(col.AddNew(-1, u"KEY 7"_s));
    EXPECT_TRUE(col.AddNew(-2, QString()));
    EXPECT_TRUE(col.AddNew(-3, QString()));
    col.Add(1000, u"front"_s, 1);
    col.Add(1001, u"Ünïcode ß"_s, 0, 2);
    for (int i = 0; i < 500; i += 3) col.Remove(u"key "_s + QString::number(i));
    EXPECT_EQ(col.Count(), 504 - 167);
    EXPECT_EQ(col.Item(1), 1000);
    EXPECT_EQ(col.Item(2), 1001);
    EXPECT_EQ(col.Item(u"FRONT"_s), 1000);
    EXPECT_EQ(col.Item(u"üNÏCODE ß"_s), 1001);
    for (int i = 0; i < 500; ++i) {
        if (i % 3 == 0) {
            EXPECT_FALSE(col.Exists(u"Key "_s + QString::number(i))) << i;
        } else {
            EXPECT_EQ(col.Item(u"kEY "_s + QString::number(i)), i) << i;
        }
    }
    EXPECT_TRUE(col.AddNew(3, u"key 3"_s)) << "a removed key can be used again";
}

TEST(Collection, BadIndexOrKeyIsAnError) {
    Collection<int> col;
    col.Add(1, u"a"_s);
    EXPECT_THROW(col.Item(0), InvalidCallError);
    EXPECT_THROW(col.Item(2), InvalidCallError);
    EXPECT_THROW(col.Item(u"b"_s), InvalidCallError);
    EXPECT_THROW(col.KeyAt(2), InvalidCallError);
    EXPECT_THROW(col.Remove(2), InvalidCallError);
    EXPECT_THROW(col.Remove(u"b"_s), InvalidCallError);
    EXPECT_THROW(col.Add(2, QString(), 2), InvalidCallError);
    EXPECT_THROW(col.Add(2, QString(), 0, 2), InvalidCallError);
    EXPECT_THROW(col.Add(2, QString(), 1, 1), InvalidCallError);
    EXPECT_EQ(col.Count(), 1);
}
