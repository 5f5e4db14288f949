// Song data in the notification icon's tool tip show as typed: a tip that a tool tip would
// take for markup is made plain without a visible change; other tips stay as they are.
#include "recorder/ui/plain_tool_tip.h"
#include "recorder/ui/tests/main_window_fixture.h"
#include "recorder/ui/window_views.h"

#include <QSystemTrayIcon>
#include <QTextDocument>

namespace rec::testing {
namespace {

QString Shown(QString tip) {
    return tip.remove(QChar(0x200B));
}

TEST(PlainToolTip, MarkupInSongDataIsNeverTakenForRichText) {
    const struct {
        const char16_t *tip;
        bool changed;
    } cases[] = {
        {u"<b>Bold</b> Artist:\r\nSong", true},
        {u"Artist <i>feat.</i> Other:\r\n<u>Song</u>", true},
        {u"<!DOCTYPE html>:\r\nSong", true},
        {u"Tom &lt;3:\r\nSong", true},
        {u"<img src=x>:\r\nSong", true},
        {u"Plain Artist:\r\nPlain Song", false},
        {u"A < B & C:\r\nSong", false},
        {u"Artist:\r\n<b>only the second line</b>", false}, // only a first line can make rich text
        {u"Sonvale by Bremwick", false},
    };
    for (const auto &c : cases) {
        const QString tip = QString::fromUtf16(c.tip);
        SCOPED_TRACE(tip.toStdString());
        const QString plain = PlainToolTip(tip);
        EXPECT_FALSE(Qt::mightBeRichText(plain));
        EXPECT_EQ(Shown(plain), tip);
        EXPECT_EQ(plain != tip, c.changed);
    }
}

TEST_F(MainWindowTest, TheTrayIconShowsTheSongTitleAsPlainText) {
    frmMain &f = Open();
    if (!f.TrayIcon) f.TrayIcon = new QSystemTrayIcon(&f);
    SupervisorWindowView view(f);
    const struct {
        const char16_t *trayTip, *shown;
    } cases[] = {
        {u"<b>Loud</b> &&&amp; Co:\r\n<i>Song</i>", u"<b>Loud</b> &amp; Co:\r\n<i>Song</i>"},
        // The song data's "&", which the tip's text carries as "&&&", shows as one.
        {u"Tom &&& Jerry:\r\nR&&&B &&&&&&", u"Tom & Jerry:\r\nR&B &&"},
    };
    for (const auto &c : cases) {
        SongTitle title;
        title.TrayTip = QString::fromUtf16(c.trayTip);
        title.MainCaption = QStringLiteral("Sonvale");
        view.ShowSongTitle(title);
        EXPECT_FALSE(Qt::mightBeRichText(f.TrayIcon->toolTip()));
        EXPECT_EQ(Shown(f.TrayIcon->toolTip()), QString::fromUtf16(c.shown));
        EXPECT_EQ(f.TrayTip, title.TrayTip);
    }
}

} // namespace
} // namespace rec::testing
