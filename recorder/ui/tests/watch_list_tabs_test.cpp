// The white list and blacklist tabs: adding, deleting, double click, drops of song files
// with either button, the editor, and lists that changed on disk meanwhile.
#include "link_opener.h"
#include "main_window_fixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QTest>

using namespace rec;
using namespace rec::testing;

namespace {

class WatchListTabs : public MainWindowTest {
protected:
    void WriteList(const char *name, const QByteArray &bytes) {
        QDir().mkpath(logFolder);
        QFile f(logFolder + u'/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray ReadList(const char *name) const {
        QFile f(logFolder + u'/' + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList Box(int index) const {
        QStringList out;
        for (int i = 0; i < form->lstWatch[index]->count(); ++i)
            out << form->lstWatch[index]->item(i)->text();
        return out;
    }
    void Type(int index, const QString &text) { form->txtWatch[index]->setText(text); }
    void Select(int index, const QStringList &entries) {
        QListWidget *box = form->lstWatch[index];
        box->clearSelection();
        for (const QString &e : entries)
            for (QListWidgetItem *item : box->findItems(e, Qt::MatchExactly)) item->setSelected(true);
    }
    // Drags data over list index with the given button and drops it there; whether the
    // drag was accepted.
    bool Drop(int index, const QStringList &paths, Qt::MouseButton button, const QString &text = {}) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &p : paths) urls << QUrl::fromLocalFile(p);
        if (!urls.isEmpty()) data.setUrls(urls);
        if (!text.isEmpty()) data.setText(text);
        QWidget *target = form->lstWatch[index]->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, button, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, button, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, button, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return move.isAccepted();
    }
};

} // namespace

TEST_F(WatchListTabs, ListsFromTheLogFolderFillTheBoxesSortedIgnoringCase) {
    WriteList("Include.txt", "beta\r\nAlpha\r\nALPHA\r\ngamma\r\n");
    WriteList("Exclude.txt", "Zed - *\r\n");
    frmMain &f = Open();
    EXPECT_EQ(Box(0),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    EXPECT_EQ(Box(1), QStringList{QStringLiteral("Zed - *")});
    EXPECT_EQ(ctx.watchLists.WatchLists[0].Count(), 3);
    EXPECT_EQ(ctx.watchLists.WatchLists[1].Item(1), QStringLiteral("Zed - *"));
    EXPECT_FALSE(f.cmdAddToWatchList[0]->isEnabled());
    EXPECT_FALSE(f.cmdDeleteFromWatchList[0]->isEnabled());
}

TEST_F(WatchListTabs, AddingTrimsTheNameAndDropsDuplicatesSilently) {
    frmMain &f = Open();
    Type(1, QStringLiteral("  Artist - Title  "));
    EXPECT_TRUE(f.cmdAddToWatchList[1]->isEnabled());
    f.cmdAddToWatchList[1]->click();
    EXPECT_EQ(Box(1), QStringList{QStringLiteral("Artist - Title")});
    EXPECT_EQ(ReadList("Exclude.txt"), QByteArray("Artist - Title\r\n"));
    EXPECT_TRUE(f.txtWatch[1]->text().isEmpty());
    EXPECT_FALSE(f.cmdAddToWatchList[1]->isEnabled());

    Type(1, QStringLiteral("ARTIST - TITLE")); // Enter adds, as the button does
    QTest::keyClick(f.txtWatch[1], Qt::Key_Return);
    Type(1, QStringLiteral("   "));
    f.cmdAddToWatchList[1]->click();
    EXPECT_EQ(Box(1), QStringList{QStringLiteral("Artist - Title")});
    EXPECT_EQ(ReadList("Exclude.txt"), QByteArray("Artist - Title\r\n"));
    EXPECT_TRUE(ui.boxes.isEmpty());

    // By name, as help pages and the engine's AutoExclude call it: the caller's name is trimmed.
    QVariantList args{1, QStringLiteral(" Other - Song ")};
    f.CallByName(QStringLiteral("addtowatchlist"), args);
    EXPECT_EQ(args[1].toString(), QStringLiteral("Other - Song"));
    EXPECT_EQ(Box(1), (QStringList{QStringLiteral("Artist - Title"), QStringLiteral("Other - Song")}));
    EXPECT_TRUE(Box(0).isEmpty());
    EXPECT_EQ(ReadList("Include.txt"), QByteArray("<missing>"));
}

TEST_F(WatchListTabs, DeleteRemovesTheSelectedEntriesButShiftDeleteDoesNothing) {
    WriteList("Exclude.txt", "a\r\nb\r\nc\r\nd\r\ne\r\n");
    frmMain &f = Open();
    Select(1, {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("e")});
    EXPECT_TRUE(f.cmdDeleteFromWatchList[1]->isEnabled());
    QTest::keyClick(f.lstWatch[1], Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Box(1).size(), 5);
    QTest::keyClick(f.lstWatch[1], Qt::Key_Delete);
    EXPECT_EQ(Box(1), (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
    EXPECT_EQ(ReadList("Exclude.txt"), QByteArray("a\r\nd\r\n"));
    EXPECT_FALSE(f.cmdDeleteFromWatchList[1]->isEnabled());

    Select(1, {QStringLiteral("d")});
    f.cmdDeleteFromWatchList[1]->click();
    EXPECT_EQ(ReadList("Exclude.txt"), QByteArray("a\r\n"));
}

TEST_F(WatchListTabs, DoubleClickCopiesTheEntryForAnotherAdd) {
    WriteList("Include.txt", "Some - Song\r\n");
    frmMain &f = Open();
    Q_EMIT f.lstWatch[0]->itemDoubleClicked(f.lstWatch[0]->item(0));
    EXPECT_EQ(f.txtWatch[0]->text(), QStringLiteral("Some - Song"));
    EXPECT_TRUE(f.cmdAddToWatchList[0]->isEnabled());
}

TEST_F(WatchListTabs, DroppedSongFilesAddWithTheLeftButtonAndGoWithTheRight) {
    const QString music = home.filePath(QStringLiteral("music"));
    QDir().mkpath(music + QStringLiteral("/Album.mp3")); // a folder, whatever its name
    WriteList("Exclude.txt", "Old - Entry\r\n");
    frmMain &f = Open();
    EXPECT_TRUE(Drop(1,
                     {music + QStringLiteral("/Artist - Title.MP3"), music + QStringLiteral("/cover.jpg"),
                      music + QStringLiteral("/Album.mp3"), music + QStringLiteral("/AC[DC] - Song #1?.ogg"),
                      music + QStringLiteral("/old - entry.wav")},
                     Qt::LeftButton));
    EXPECT_EQ(f.DragButton, 1);
    // Wildcard characters in a name are escaped: the entry matches that song only.
    EXPECT_EQ(Box(1), (QStringList{QStringLiteral("AC[[]DC] - Song [#]1[?]"),
                                   QStringLiteral("Artist - Title"), QStringLiteral("Old - Entry")}));
    EXPECT_EQ(ReadList("Exclude.txt"),
              QByteArray("Old - Entry\r\nArtist - Title\r\nAC[[]DC] - Song [#]1[?]\r\n"));

    EXPECT_TRUE(
        Drop(1, {music + QStringLiteral("/Artist - Title.mp3"), music + QStringLiteral("/Not - Listed.mp3")},
             Qt::RightButton));
    EXPECT_EQ(f.DragButton, 2);
    EXPECT_EQ(Box(1),
              (QStringList{QStringLiteral("AC[[]DC] - Song [#]1[?]"), QStringLiteral("Old - Entry")}));
    EXPECT_EQ(ReadList("Exclude.txt"), QByteArray("Old - Entry\r\nAC[[]DC] - Song [#]1[?]\r\n"));

    // Data without files is refused and changes nothing.
    EXPECT_FALSE(Drop(0, {}, Qt::LeftButton, QStringLiteral("/music/Text - Only.mp3")));
    EXPECT_TRUE(Box(0).isEmpty());
    EXPECT_EQ(ReadList("Include.txt"), QByteArray("<missing>"));
}

TEST_F(WatchListTabs, AnEditMadeInTheEditorIsReadBeforeTheProgramChangesTheList) {
    WriteList("Exclude.txt", "first\r\n");
    LinkOpener opener;
    frmMain &f = Open();
    f.cmdEditWatchList[1]->click();
    EXPECT_EQ(opener.opened,
              QStringList{QUrl::fromLocalFile(logFolder + QStringLiteral("/Exclude.txt")).toString()});
    f.cmdEditWatchList[0]->click(); // a list without a file gets one to edit
    EXPECT_EQ(ReadList("Include.txt"), QByteArray(""));

    WriteList("Exclude.txt", "first\r\nfrom the editor\r\n");
    QString song = QStringLiteral("Recorded - Song");
    f.AddToWatchList(1, song);
    EXPECT_EQ(ReadList("Exclude.txt"), QByteArray("first\r\nfrom the editor\r\nRecorded - Song\r\n"));
    EXPECT_EQ(Box(1), (QStringList{QStringLiteral("first"), QStringLiteral("from the editor"),
                                   QStringLiteral("Recorded - Song")}));
}

TEST_F(WatchListTabs, AutoExcludeIsWrittenAtOnce) {
    frmMain &f = Open();
    f.chkAutoExclude->setChecked(true);
    EXPECT_TRUE(ctx.settings.AutoExclude);
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("AutoExclude")), QStringLiteral("1"));
    f.chkAutoExclude->setChecked(false);
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("AutoExclude")), QStringLiteral("0"));
}
