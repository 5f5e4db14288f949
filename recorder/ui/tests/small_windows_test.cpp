// The notification icon's activation and menu, and the two small control windows: their
// places, switching between them, closing, the main window's states shown on them, help keys.
#include "framework/forms/vb_controls.h"
#include "recorder/ui/tests/main_window_fixture.h"
#include "recorder/ui/window_views.h"
#include "recorder/ui/windows/frm_cover_buttons.h"
#include "recorder/ui/windows/frm_quick_buttons.h"
#include "recorder/ui/windows/small_window_place.h"
#include "recorder/ui/windows/small_windows.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace rec::testing {
namespace {

using fw::forms::CheckValue;
using fw::forms::SetCheckValue;

class SmallWindows : public MainWindowTest {
protected:
    frmMain &OpenWith(const QByteArray &quickButtons) {
        UserIni("[QuickButtons]\r\n" + quickButtons);
        return Open();
    }
    static QSize Screen() { return QGuiApplication::primaryScreen()->geometry().size(); }
    static void Spin(int ms = 0) {
        QCoreApplication::processEvents();
        if (ms) QTest::qWait(ms);
    }
};

TEST(SmallWindowPlace, UsesTheStoredPlaceOnlyWhenTheWindowFitsOnTheScreen) {
    const QSize frame(100, 30), screen(1000, 800);
    const struct {
        const char *pos;
        std::optional<QPoint> place;
    } cases[] = {
        {"", std::nullopt},
        {"1024;512;1500;450", QPoint(68, 34)},
        {" 1500 ; 1200 ", QPoint(100, 80)},
        {"0;512", std::nullopt},
        {"1024;0", std::nullopt},
        {"0.4;512", std::nullopt}, // rounds to 0
        {"-15;512", std::nullopt},
        {"13500;512", QPoint(900, 34)},  // right edge exactly on the screen's
        {"13515;512", std::nullopt},     // one pixel past it
        {"1024;11550", QPoint(68, 770)}, // bottom edge on the screen's
        {"1024;11565", std::nullopt},
        {"abc;def", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(StoredSmallWindowPlace(QString::fromLatin1(c.pos), frame, screen, 15, 15), c.place);
    }
}

TEST(SmallWindowPlace, BesideTheOwnerWhereTheScreenHasRoomElseTheScreensCorner) {
    const QSize frame(106, 107);
    const QRect screen(0, 0, 1280, 800);
    const struct {
        QRect owner;
        QPoint place;
    } cases[] = {
        {QRect(100, 50, 700, 500), QPoint(804, 50)},    // right of it, at its top
        {QRect(500, 50, 700, 500), QPoint(390, 50)},    // no room right: left of it
        {QRect(100, 740, 700, 300), QPoint(804, 693)},  // its top too low: kept on the screen
        {QRect(60, 0, 1180, 500), QPoint(1134, 504)},   // no room at the sides: below it
        {QRect(60, 300, 1180, 500), QPoint(1134, 189)}, // nor below: above it
        {QRect(0, 0, 1280, 800), QPoint(1174, 0)},      // no room anywhere: top right corner
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.owner.x());
        const QPoint at = BesideWindowPlace(c.owner, frame, screen);
        EXPECT_EQ(at, c.place);
        EXPECT_TRUE(screen.contains(QRect(at, frame)));
        if (c.owner != screen) {
            EXPECT_FALSE(c.owner.intersects(QRect(at, frame)));
        }
    }
}

TEST_F(SmallWindows, DoubleClickOnTheIconRestoresTheHiddenWindow) {
    frmMain &f = Open();
    f.hide();
    f.TrayIcon_Activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(f.isVisible());
    f.setWindowState(Qt::WindowMinimized);
    f.hide();
    f.TrayIcon_Activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.windowState() & Qt::WindowMinimized);
}

TEST_F(SmallWindows, ASingleClickRestoresOnlyWhereTheTrayReportsNoDoubleClicks) {
    frmMain &f = Open();
    f.TrayTriggerOnly = false;
    f.hide();
    f.TrayIcon_Activated(QSystemTrayIcon::Trigger);
    f.TrayIcon_Activated(QSystemTrayIcon::MiddleClick);
    EXPECT_FALSE(f.isVisible());
    f.TrayTriggerOnly = true;
    f.TrayIcon_Activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(SmallWindows, TrayMenuAndSmallWindowsAreTranslated) {
    ini::WriteString(userIni, QStringLiteral("General"), QStringLiteral("Language"),
                     QStringLiteral("deutsch"));
    frmMain &f = Open();
    QStringList captions;
    for (QAction *a : f.mnuTaskbar->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Wiederherstellen"), QStringLiteral("&Schnelltasten"),
                                     QStringLiteral("-"), QStringLiteral("S&chnellaufnahme"),
                                     QStringLiteral("-"), QStringLiteral("&Beenden")}));
    EXPECT_EQ(fw::forms::IndexOf(f.mnuTaskbarItem(90)), 90);
    // The small windows are translated at their load too.
    // (The blanks beside a caption are the bar's own, made for its symbols.)
    EXPECT_EQ(LoadedQuickButtons()->cmdQuickRecord->text().trimmed(), QStringLiteral("Schnellaufnahme"));
    EXPECT_EQ(LoadedQuickButtons()->cmdMinMax->toolTip(),
              QStringLiteral("Hauptfenster ein- oder ausblenden"));
    EXPECT_EQ(LoadedCoverButtons()->mnuContext->actions().last()->text(),
              QStringLiteral("Schnelltasten-Design wechseln"));
}

TEST_F(SmallWindows, TrayMenuRestoresTogglesTheSmallWindowAndRecordsQuickly) {
    frmMain &f = OpenWith("Visible=1\r\n");
    frmCoverButtons *cover = LoadedCoverButtons();
    ASSERT_NE(cover, nullptr);
    ASSERT_EQ(f.ActiveOverlay, cover);
    EXPECT_TRUE(cover->isVisible());

    f.hide();
    f.mnuTaskbarItem(10)->trigger();
    EXPECT_TRUE(f.isVisible());

    f.mnuTaskbarItem(15)->trigger();
    EXPECT_EQ(CheckValue(f.chkQuickButtons), 1);
    EXPECT_FALSE(cover->isVisible());
    f.mnuTaskbarItem(15)->trigger();
    EXPECT_EQ(CheckValue(f.chkQuickButtons), 0);
    EXPECT_TRUE(cover->isVisible());

    QSignalSpy quick(f.cmdQuickRecord, &QPushButton::clicked);
    f.mnuTaskbarItem(20)->trigger();
    EXPECT_EQ(quick.count(), 1);
}

TEST_F(SmallWindows, QuitFromTheTrayClosesOnceTheMenuHasReturned) {
    frmMain &f = Open();
    f.mnuTaskbarItem(90)->trigger();
    EXPECT_TRUE(f.IsLoaded()) << "closed inside the menu's handler";
    Spin();
    EXPECT_EQ(port.ends, 1);
    EXPECT_TRUE(TodaysLog().contains(QStringLiteral("END ")));
}

TEST_F(SmallWindows, QuitFromTheTrayWaitsForTheEndOfTheSongWhenSoSet) {
    frmMain &f = Open();
    SetCheckValue(f.chkDelayUnload, 1);
    ctx.flags.RecordNow = true;
    f.mnuTaskbarItem(90)->trigger();
    Spin();
    EXPECT_EQ(port.ends, 0);
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(f.lblStatus[1]->text(), fw::FormatMsg(900));
    EXPECT_FALSE(f.lblStatus[1]->text().isEmpty());
    EXPECT_TRUE(ctx.flags.QuitWhenDone);
    EXPECT_EQ(CheckValue(f.chkStopRecording[0]), 1);
}

TEST_F(SmallWindows, TheMultimediaTimersEventPollsTheCaptureBuffers) {
    frmMain &f = Open();
    QVariantList args{150};
    f.CallByName(QStringLiteral("mmtimer_timer"), args);
    EXPECT_EQ(port.calls.count(QStringLiteral("PollWaveInBuffers")), 1);
}

TEST_F(SmallWindows, WithoutAStoredPlaceEachWindowGoesToItsOwnDefault) {
    frmMain &f = Open();
    frmQuickButtons *bar = LoadedQuickButtons();
    frmCoverButtons *cover = LoadedCoverButtons();
    ASSERT_TRUE(bar && cover);
    EXPECT_EQ(bar->frameGeometry().right() + 1, Screen().width());
    EXPECT_EQ(bar->frameGeometry().top(), 0);
    // Beside the main window, covering none of it, where the screen has room for that.
    EXPECT_EQ(cover->pos(), BesideWindowPlace(f.frameGeometry(), cover->frameGeometry().size(),
                                              f.screen()->availableGeometry()));
    EXPECT_EQ(cover->size(), QSize(106, 107));
    EXPECT_EQ(bar->size(), QSize(421, 26));
}

// The main window may move and grow long after the start: the cover window, left where the
// program put it, keeps beside it and never over its status line or help text.
TEST_F(SmallWindows, TheCoverWindowKeepsBesideTheMainWindowWhenThatMovesOrGrows) {
    frmMain &f = Open();
    frmCoverButtons *cover = LoadedCoverButtons();
    ASSERT_TRUE(cover);
    ASSERT_TRUE(cover->isVisible());
    QTest::qWait(3500); // well after the start
    const QRect avail = f.screen()->availableGeometry();
    const int w = avail.width() / 2, h = avail.height() / 2;
    const struct {
        const char *what;
        QRect frame;
    } steps[] = {
        {"moved", QRect(avail.left() + 40, avail.top() + 30, w, h)},
        {"grown", QRect(avail.left() + 40, avail.top() + 30, w + 60, h + 40)},
        {"moved to the right edge", QRect(avail.right() + 1 - w - 70, avail.top() + 10, w + 60, h + 40)},
    };
    for (const auto &s : steps) {
        f.setGeometry(s.frame);
        QApplication::processEvents();
        const QRect main = f.frameGeometry();
        const QRect small = cover->frameGeometry();
        EXPECT_FALSE(main.intersects(small)) << s.what;
        EXPECT_EQ(cover->pos(), BesideWindowPlace(main, small.size(), avail)) << s.what;
    }
    // Taken by the user, it stays where it was put.
    QTest::mousePress(cover, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(cover, Qt::LeftButton, {}, QPoint(50, 50));
    const QPoint chosen = cover->pos() + QPoint(0, 20);
    cover->move(chosen);
    f.move(f.pos() + QPoint(0, 5));
    QApplication::processEvents();
    EXPECT_EQ(cover->pos(), chosen);
}

TEST_F(SmallWindows, AStoredPlaceIsUsedWhenItFitsAndIgnoredOffTheScreen) {
    Open();
    frmQuickButtons *bar = LoadedQuickButtons();
    const int tpp = form->TwipsPerPixelX;
    delete form.data();

    OpenWith(QByteArray("Pos=") + QByteArray::number(68 * tpp) + ';' + QByteArray::number(34 * tpp) + "\r\n");
    bar = LoadedQuickButtons();
    EXPECT_EQ(bar->pos(), QPoint(68, 34));
    EXPECT_EQ(LoadedCoverButtons()->pos(), QPoint(68, 34));
    delete form.data();

    OpenWith(QByteArray("Pos=") + QByteArray::number((Screen().width() - 10) * tpp) + ";1500\r\n");
    bar = LoadedQuickButtons();
    EXPECT_EQ(bar->frameGeometry().right() + 1, Screen().width());
    EXPECT_EQ(bar->pos().y(), 0);
}

TEST_F(SmallWindows, SwitchingDesignsMovesToTheOtherWindowAndRemembersIt) {
    frmMain &f = OpenWith("Visible=1\r\nOldView=1\r\n");
    frmQuickButtons *bar = LoadedQuickButtons();
    frmCoverButtons *cover = LoadedCoverButtons();
    ASSERT_EQ(f.ActiveOverlay, bar);
    ASSERT_TRUE(bar->isVisible());
    bar->move(200, 150);

    bar->cmdSwitchDesign->click();
    EXPECT_EQ(Ini(QStringLiteral("QuickButtons"), QStringLiteral("OldView")), QStringLiteral("0"));
    EXPECT_EQ(f.ActiveOverlay, cover);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(cover->pos(), QPoint(200, 150));

    cover->move(300, 250);
    cover->mnuContextItem_Click(30);
    EXPECT_EQ(Ini(QStringLiteral("QuickButtons"), QStringLiteral("OldView")), QStringLiteral("1"));
    EXPECT_EQ(f.ActiveOverlay, bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(cover->isVisible());
    EXPECT_EQ(bar->frameGeometry().topLeft(), QPoint(300, 250));
}

TEST_F(SmallWindows, ClosingASmallWindowOnlyHidesItThroughTheMainWindowsBox) {
    frmMain &f = OpenWith("Visible=1\r\nOldView=1\r\n");
    frmQuickButtons *bar = LoadedQuickButtons();
    ASSERT_TRUE(bar->isVisible());
    bar->close();
    EXPECT_EQ(CheckValue(f.chkQuickButtons), 1);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(bar->IsLoaded());

    frmCoverButtons *cover = LoadedCoverButtons();
    bar->cmdSwitchDesign->click();
    SetCheckValue(f.chkQuickButtons, 0);
    ASSERT_TRUE(cover->isVisible());
    cover->close();
    EXPECT_EQ(CheckValue(f.chkQuickButtons), 1);
    EXPECT_FALSE(cover->isVisible());
    SetCheckValue(f.chkQuickButtons, 0);
    cover->mnuContextItem_Click(20);
    EXPECT_EQ(CheckValue(f.chkQuickButtons), 1);
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(f.IsLoaded());
}

TEST_F(SmallWindows, BothWindowsShowAndHideTheMainWindow) {
    frmMain &f = Open();
    frmQuickButtons *bar = LoadedQuickButtons();
    frmCoverButtons *cover = LoadedCoverButtons();
    ASSERT_TRUE(f.isVisible());
    bar->cmdMinMax->click();
    EXPECT_FALSE(f.isVisible());
    bar->cmdMinMax->click();
    EXPECT_TRUE(f.isVisible());
    cover->mnuContextItem_Click(10);
    EXPECT_FALSE(f.isVisible());
    cover->show();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cover, &dbl);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(SmallWindows, TheBarIsTranslucentAndTheCoverWindowLeavesOutItsKeyColour) {
    Open();
    frmQuickButtons *bar = LoadedQuickButtons();
    frmCoverButtons *cover = LoadedCoverButtons();
    EXPECT_NEAR(bar->windowOpacity(), 170.0 / 255.0, 0.01);
    EXPECT_TRUE(bar->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(bar->windowFlags() & Qt::Tool);
    EXPECT_EQ(bar->parentWidget(), nullptr);
    EXPECT_TRUE(cover->windowFlags() & Qt::FramelessWindowHint);

    const QRegion mask = cover->mask();
    ASSERT_FALSE(mask.isEmpty());
    for (const QPoint p : {QPoint(0, 0), QPoint(105, 0), QPoint(0, 106), QPoint(105, 106)})
        EXPECT_FALSE(mask.contains(p)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(53, 53), QPoint(53, 1), QPoint(1, 53)}) EXPECT_TRUE(mask.contains(p));
    // Every pixel left out is the key colour of the frame.
    const QImage shown = cover->grab().toImage();
    for (int y = 0; y < 107; ++y)
        for (int x = 0; x < 106; ++x)
            if (!mask.contains(QPoint(x, y))) {
                ASSERT_EQ(QColor(shown.pixel(x, y)), frmCoverButtons::kKeyColour) << x << "," << y;
            }
}

TEST_F(SmallWindows, HidingTheMainWindowLeavesTheSmallWindowShown) {
    frmMain &f = OpenWith("Visible=1\r\n");
    f.hide();
    EXPECT_TRUE(LoadedCoverButtons()->isVisible());
}

TEST_F(SmallWindows, RecordingStateAndTitleReachBothWindows) {
    frmMain &f = Open();
    SupervisorWindowView view(f);
    frmQuickButtons *bar = LoadedQuickButtons();
    frmCoverButtons *cover = LoadedCoverButtons();
    view.ShowRecordButton(QStringLiteral("  &Stop"), true);
    EXPECT_EQ(bar->cmdStartStop->text().trimmed(), QStringLiteral("&Stop")); // the bar's own blanks
    EXPECT_TRUE(bar->picStart->isHidden());
    EXPECT_FALSE(bar->picStop->isHidden());
    EXPECT_TRUE(cover->imgStart->isHidden());
    EXPECT_FALSE(cover->imgStop->isHidden());

    view.ShowSkipEnabled(true);
    EXPECT_TRUE(bar->cmdSkipThisRecording->isEnabled());
    EXPECT_FALSE(bar->picSkip[0]->isHidden());
    EXPECT_TRUE(bar->picSkip[3]->isHidden());
    EXPECT_TRUE(cover->imgSkip[0]->isHidden());
    EXPECT_FALSE(cover->imgSkip[1]->isHidden());
    view.ShowSkipEnabled(false);
    EXPECT_FALSE(bar->cmdSkipThisRecording->isEnabled());
    EXPECT_FALSE(cover->imgSkip[0]->isHidden());

    SongTitle title;
    title.QuickButtonsCaption = QStringLiteral("Artist \u00B7 Song");
    title.CoverArtist = QStringLiteral("Artist");
    title.CoverSong = QStringLiteral("Song");
    view.ShowSongTitle(title);
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Artist \u00B7 Song"));
    EXPECT_EQ(cover->lblArtist->text(), QStringLiteral("Artist"));
    EXPECT_EQ(cover->lblSong->text(), QStringLiteral("Song"));
}

TEST_F(SmallWindows, ButtonsOfTheSmallWindowsActAsTheMainWindowsOwn) {
    frmMain &f = Open();
    frmQuickButtons *bar = LoadedQuickButtons();
    frmCoverButtons *cover = LoadedCoverButtons();
    QSignalSpy record(f.cmdStartStop, &QPushButton::clicked);
    QSignalSpy quick(f.cmdQuickRecord, &QPushButton::clicked);
    QSignalSpy skip(f.cmdSkipThisRecording, &QPushButton::clicked);
    bar->cmdStartStop->click();
    bar->cmdQuickRecord->click();
    f.cmdSkipThisRecording->setEnabled(true);
    bar->cmdSkipThisRecording->setEnabled(true);
    bar->cmdSkipThisRecording->click();
    cover->show();
    cover->picButtons->show();
    for (QLabel *l : {cover->imgStart, cover->imgStartStop, cover->imgSkip[1], cover->imgSkip[0]})
        QTest::mouseClick(l, Qt::LeftButton);
    EXPECT_EQ(record.count(), 2);
    EXPECT_EQ(quick.count(), 2);
    EXPECT_EQ(skip.count(), 2); // the grey arrow does nothing
}

TEST_F(SmallWindows, TextsShowOnAMouseMoveAndHideAgainWhileNoTitleIsKnown) {
    Open();
    frmCoverButtons *cover = LoadedCoverButtons();
    cover->show();
    EXPECT_EQ(cover->lblArtist->text(), QStringLiteral("Sonvale by"));
    EXPECT_EQ(cover->lblSong->text(), QStringLiteral("Bremwick"));
    cover->tmrHide->setInterval(20);
    QTest::mouseMove(cover, QPoint(40, 40));
    QMouseEvent move(QEvent::MouseMove, QPointF(41, 41), QPointF(41, 41), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(cover, &move);
    EXPECT_TRUE(cover->lblArtist->isVisible());
    EXPECT_TRUE(cover->picButtons->isVisible());
    QTest::qWait(200);
    EXPECT_FALSE(cover->lblArtist->isVisible());
    EXPECT_FALSE(cover->tmrHide->isActive());

    // A known title without a cover stays.
    ctx.media.LiveSongData.Song = QStringLiteral("Song");
    QCoreApplication::sendEvent(cover, &move);
    QTest::qWait(200);
    EXPECT_TRUE(cover->lblSong->isVisible());
    EXPECT_TRUE(cover->shpTop->isVisible());
}

TEST_F(SmallWindows, TheCoverWindowFollowsADragAndOpensItsMenuOnAPlainRightClick) {
    Open();
    frmCoverButtons *cover = LoadedCoverButtons();
    cover->show();
    cover->move(200, 200);
    const QPointF inside(50, 50);
    const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons held,
                          Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, global - QPointF(cover->pos()), global, button, held, mods);
        QCoreApplication::sendEvent(cover, &e);
    };
    send(QEvent::MouseButtonPress, inside + QPointF(200, 200), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, inside + QPointF(230, 260), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, inside + QPointF(230, 260), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(cover->pos(), QPoint(230, 260));
    EXPECT_FALSE(cover->mnuContext->isVisible());

    const QPointF at = inside + QPointF(cover->pos());
    send(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    send(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_FALSE(cover->mnuContext->isVisible());
    send(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(cover->mnuContext->isVisible());
    cover->mnuContext->hide();
    EXPECT_EQ(cover->pos(), QPoint(230, 260));
}

TEST_F(SmallWindows, HelpKeysOpenTheSmallWindowsPage) {
    auto &forms = fw::forms::FormRegistry::Instance();
    FakeWizard *wizard = nullptr;
    forms.SetMaker(QStringLiteral("frmWizard"), [&] { return wizard = new FakeWizard; });
    Open();
    for (fw::forms::Form *w : {static_cast<fw::forms::Form *>(LoadedQuickButtons()),
                               static_cast<fw::forms::Form *>(LoadedCoverButtons())}) {
        QTest::keyClick(w, Qt::Key_F1);
        QTest::keyClick(w, Qt::Key_F1, Qt::AltModifier);
        QTest::keyClick(w, Qt::Key_F3);
        QTest::keyClick(w, Qt::Key_F12);
    }
    ctx.AssistantActive = false;
    QTest::keyClick(LoadedQuickButtons(), Qt::Key_F2, Qt::AltModifier);
    ASSERT_NE(wizard, nullptr);
    const QStringList round{QStringLiteral("quickbuttons.htm online"), QStringLiteral("quickbuttons.htm"),
                            QStringLiteral("search.htm online"), QStringLiteral("quickbuttons.htm online")};
    EXPECT_EQ(wizard->urls, round + round + QStringList{QStringLiteral("wizard.htm")});
    EXPECT_TRUE(ctx.AssistantActive);
    forms.RemoveMaker(QStringLiteral("frmWizard"));
    delete wizard;
}

} // namespace
} // namespace rec::testing
