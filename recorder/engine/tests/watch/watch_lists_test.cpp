#include "base/like.h"
#include "framework/app_globals.h"
#include "recorder/engine/watch_lists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class WatchListTest : public ::testing::Test {
protected:
    WatchListTest() { fw::app().Paths[fw::LogFilePath] = dir.path(); }

    void WriteList(int index, const QByteArray &bytes) {
        QFile f(engine::WatchListSet::ListFile(index));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray ReadList(int index) {
        QFile f(engine::WatchListSet::ListFile(index));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList Entries(int index) {
        QStringList out;
        for (int i = 1; i <= lists.WatchLists[index].Count(); ++i) out << lists.WatchLists[index].Item(i);
        return out;
    }
    bool Excluded(const QString &artist, const QString &title,
                  const QString &templ = QStringLiteral("%Artist% - %Title%")) {
        engine::STATIONANDSONGDATA live;
        live.Artist = artist;
        live.Song = title;
        live.StationName = QStringLiteral("Radio");
        return lists.IsSongExcluded(templ, live, QStringLiteral("Source"));
    }

    QTemporaryDir dir;
    engine::WatchListSet lists;
};

TEST_F(WatchListTest, FilesLieInTheLogFolder) {
    EXPECT_EQ(engine::WatchListSet::ListFile(0), dir.path() + QStringLiteral("/Include.txt"));
    EXPECT_EQ(engine::WatchListSet::ListFile(1), dir.path() + QStringLiteral("/Exclude.txt"));
}

TEST_F(WatchListTest, LoadsLinesOnceIgnoringCaseAndSavesWithCrLf) {
    WriteList(engine::Include, "abc\r\nABC\r\nÄrger über\r\n\r\nlf only\nlast");
    ASSERT_TRUE(lists.LoadWatchList(engine::Include));
    EXPECT_EQ(Entries(engine::Include), (QStringList{QStringLiteral("abc"), QStringLiteral("Ärger über"),
                                                     QStringLiteral("lf only"), QStringLiteral("last")}));
    ASSERT_TRUE(lists.SaveWatchList(engine::Include));
    EXPECT_EQ(ReadList(engine::Include), QByteArray("abc\r\nÄrger über\r\nlf only\r\nlast\r\n"));
    // A saved list loads back as it was.
    engine::WatchListSet again;
    ASSERT_TRUE(again.LoadWatchList(engine::Include));
    EXPECT_EQ(again.WatchLists[0].Count(), 4);
}

TEST_F(WatchListTest, MissingFileLeavesTheListAsItWas) {
    lists.AddEntry(engine::Exclude, QStringLiteral("kept"));
    EXPECT_FALSE(lists.LoadWatchList(engine::Exclude));
    EXPECT_EQ(Entries(engine::Exclude), QStringList{QStringLiteral("kept")});
    ASSERT_TRUE(lists.SaveWatchList(engine::Exclude));
    EXPECT_EQ(ReadList(engine::Exclude), QByteArray("kept\r\n"));
    EXPECT_FALSE(lists.AddEntry(engine::Exclude, QStringLiteral("KEPT")));
    EXPECT_FALSE(lists.AddEntry(2, QStringLiteral("x")));
}

TEST_F(WatchListTest, AListThatCannotBeReadIsNeverWrittenOver) {
    // A folder in the file's place: it exists, but reads fail.
    ASSERT_TRUE(QDir().mkpath(engine::WatchListSet::ListFile(engine::Exclude)));
    EXPECT_FALSE(lists.LoadWatchList(engine::Exclude));
    ASSERT_TRUE(lists.AddEntry(engine::Exclude, QStringLiteral("new")));
    EXPECT_FALSE(lists.SaveWatchList(engine::Exclude));
    EXPECT_FALSE(lists.RefreshWatchList(engine::Exclude));
    EXPECT_TRUE(QFileInfo(engine::WatchListSet::ListFile(engine::Exclude)).isDir());
}

TEST_F(WatchListTest, AListEditedElsewhereIsReadAgainBeforeItIsWritten) {
    WriteList(engine::Include, "one\r\ntwo\r\n");
    ASSERT_TRUE(lists.LoadWatchList(engine::Include));
    EXPECT_FALSE(lists.RefreshWatchList(engine::Include)); // unchanged since it was read

    WriteList(engine::Include, "one\r\ntwo\r\nfrom the editor\r\n");
    ASSERT_TRUE(lists.AddEntry(engine::Include, QStringLiteral("from memory")));
    EXPECT_FALSE(lists.SaveWatchList(engine::Include)); // would lose the edit
    EXPECT_EQ(ReadList(engine::Include), QByteArray("one\r\ntwo\r\nfrom the editor\r\n"));

    EXPECT_TRUE(lists.RefreshWatchList(engine::Include));
    EXPECT_EQ(Entries(engine::Include),
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("from the editor")}));
    ASSERT_TRUE(lists.AddEntry(engine::Include, QStringLiteral("added")));
    ASSERT_TRUE(lists.SaveWatchList(engine::Include));
    EXPECT_EQ(ReadList(engine::Include), QByteArray("one\r\ntwo\r\nfrom the editor\r\nadded\r\n"));
    EXPECT_FALSE(lists.RefreshWatchList(engine::Include)); // its own write is no change

    // Another log folder: its list is read before the one in memory may go there.
    QTemporaryDir other;
    fw::app().Paths[fw::LogFilePath] = other.path();
    WriteList(engine::Include, "elsewhere\r\n");
    EXPECT_FALSE(lists.SaveWatchList(engine::Include));
    EXPECT_TRUE(lists.RefreshWatchList(engine::Include));
    EXPECT_EQ(Entries(engine::Include), QStringList{QStringLiteral("elsewhere")});
}

struct MatchCase {
    const char *name;
    QStringList include, exclude;
    QString artist, title;
    bool excluded;
};

TEST_F(WatchListTest, IncludeBeatsExcludeWithWildcardsIgnoringCase) {
    const QStringList all{QStringLiteral("*")};
    const MatchCase cases[] = {
        {"include wins",
         {QStringLiteral("*Live*")},
         all,
         QStringLiteral("A"),
         QStringLiteral("LIVE at X"),
         false},
        {"others ignored",
         {QStringLiteral("*Live*")},
         all,
         QStringLiteral("A"),
         QStringLiteral("Studio"),
         true},
        {"case",
         {},
         {QStringLiteral("Artist - Title")},
         QStringLiteral("ARTIST"),
         QStringLiteral("title"),
         true},
        {"no lists", {}, {}, QStringLiteral("A"), QStringLiteral("B"), false},
        {"digit", {}, {QStringLiteral("A - Song #")}, QStringLiteral("A"), QStringLiteral("Song 7"), true},
        {"digit only",
         {},
         {QStringLiteral("A - Song #")},
         QStringLiteral("A"),
         QStringLiteral("Song x"),
         false},
        {"one character", {}, {QStringLiteral("A - B?")}, QStringLiteral("A"), QStringLiteral("Bx"), true},
        {"list", {}, {QStringLiteral("[a-c]* - *")}, QStringLiteral("Bob"), QStringLiteral("x"), true},
        {"negated list",
         {},
         {QStringLiteral("[!a-c]* - *")},
         QStringLiteral("Bob"),
         QStringLiteral("x"),
         false},
        {"cleaned name",
         {},
         {QStringLiteral("AC_DC - *")},
         QStringLiteral("AC/DC"),
         QStringLiteral("x"),
         true},
        {"invalid entry matches nothing",
         {},
         {QStringLiteral("[abc"), QStringLiteral("A - *")},
         QStringLiteral("A"),
         QStringLiteral("[abc"),
         true},
        {"invalid include skipped",
         {QStringLiteral("[x")},
         all,
         QStringLiteral("[x"),
         QStringLiteral("y"),
         true},
    };
    for (const MatchCase &c : cases) {
        engine::WatchListSet fresh;
        for (const QString &p : c.include) fresh.AddEntry(engine::Include, p);
        for (const QString &p : c.exclude) fresh.AddEntry(engine::Exclude, p);
        lists = fresh;
        EXPECT_EQ(Excluded(c.artist, c.title), c.excluded) << c.name;
    }
}

TEST_F(WatchListTest, EntriesMadeFromRecordedSongsMatchThoseSongs) {
    // Recorded names are escaped before they are added, and tested with the same template.
    const QString templ = QStringLiteral("%Station% - %Title%");
    lists.AddEntry(engine::Exclude, vb::EscapeLike(QStringLiteral("Radio - Song #1 [live]")));
    EXPECT_TRUE(Excluded(QStringLiteral("A"), QStringLiteral("Song #1 [live]"), templ));
    EXPECT_FALSE(Excluded(QStringLiteral("A"), QStringLiteral("Song 11 l"), templ));
}

} // namespace
