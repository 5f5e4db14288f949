// Start-up switches, single instance, localization of the window, the close request and
// the order of the shutdown.
#include "framework/date_in_language.h"
#include "framework/forms/dlg_language.h"
#include "framework/forms/tab_strip.h"
#include "framework/locale_formats.h"
#include "main_window_fixture.h"

#include <QKeyEvent>
#include <QLocalServer>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTest>

using namespace rec;
using namespace rec::testing;
using fw::forms::CheckValue;
using fw::forms::SetCheckValue;

TEST_F(MainWindowTest, WindowTakesCaptionsAndToolTipsFromTheLanguageFile) {
    frmMain &f = Open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Sonvale"));
    EXPECT_EQ(f.chkStartStop[0]->text(), QStringLiteral("Record &current song"));
    EXPECT_EQ(f.chkStartStop[0]->toolTip(), QStringLiteral("Keep the song that is playing now"));
    EXPECT_EQ(f.tbsMain->tabText(2), QStringLiteral("Pause Recognition"));
    EXPECT_EQ(f.tbsMain->tabToolTip(2), QStringLiteral("How Sonvale finds the end of a song"));
    EXPECT_EQ(f.txtLowTempSpace->toolTip(), QStringLiteral("100 to 1000000 MB"));
    EXPECT_EQ(f.tbsMain->currentIndex(), 10); // the information tab at start
    EXPECT_EQ(f.lblVersion->text(), QStringLiteral("2.0.7"));
}

TEST_F(MainWindowTest, WithoutAnyLanguageFileTheFirstStartGoesOn) {
    QFile::remove(programFolder + QStringLiteral("/english.lang"));
    QFile::remove(programFolder + QStringLiteral("/deutsch.lang"));
    UserIni("[General]\r\nLanguage=\r\n", false);
    frmMain &f = Open();
    EXPECT_EQ(fw::Language(), QStringLiteral("english"));
    EXPECT_GE(ui.beeps, 1);
    EXPECT_EQ(f.chkStartStop[0]->text(), QStringLiteral("Record current song")); // design texts stay
    EXPECT_TRUE(f.IsLoaded());
}

TEST_F(MainWindowTest, FirstStartAsksForTheLanguage) {
    UserIni("[General]\r\nLanguage=\r\n", false);
    QTimer::singleShot(0, [] {
        auto *dlg = static_cast<fw::forms::dlgLanguage *>(
            fw::forms::FormRegistry::Instance().Find(QStringLiteral("dlgLanguage")));
        ASSERT_NE(dlg, nullptr);
        fw::forms::SetListIndex(dlg->cboLanguage, dlg->cboLanguage->findText(QStringLiteral("deutsch")));
        dlg->cmdOK_Click();
    });
    frmMain &f = Open();
    EXPECT_EQ(fw::Language(), QStringLiteral("deutsch"));
    EXPECT_EQ(Ini(QStringLiteral("General"), QStringLiteral("Language")), QStringLiteral("deutsch"));
    EXPECT_EQ(f.chkStartStop[0]->text(), QStringLiteral("&Aktuelles Lied aufnehmen"));
    EXPECT_EQ(f.tbsMain->tabText(0), QStringLiteral("Aufnahme"));
    EXPECT_EQ(f.tbsMain->tabToolTip(0), QString()); // localized twice: tabs lose their tool tips
}

// The chooser opens with a language chosen: Enter alone takes it and the window follows.
TEST_F(MainWindowTest, FirstStartEnterTakesTheLanguageShown) {
    UserIni("[General]\r\nLanguage=\r\n", false);
    QString shown;
    QTimer::singleShot(0, [&] {
        auto *dlg = static_cast<fw::forms::dlgLanguage *>(
            fw::forms::FormRegistry::Instance().Find(QStringLiteral("dlgLanguage")));
        ASSERT_NE(dlg, nullptr);
        shown = dlg->cboLanguage->currentText();
        QTest::keyClick(dlg->cboLanguage, Qt::Key_Return);
    });
    frmMain &f = Open();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(fw::Language(), shown);
    EXPECT_EQ(Ini(QStringLiteral("General"), QStringLiteral("Language")), shown);
    EXPECT_EQ(f.tbsMain->tabText(0),
              shown == u"deutsch" ? QStringLiteral("Aufnahme") : QStringLiteral("Recording"));
}

TEST_F(MainWindowTest, SwitchesApplyInAnyCaseAndOrder) {
    struct Case {
        QStringList args;
        bool nextSong, stopAfter;
        QString period;
        bool quit, dontAsk, wizard;
    };
    const Case cases[] = {
        {{QStringLiteral("-time30"), QStringLiteral("-auto"), QStringLiteral("-quit")},
         true,
         true,
         QStringLiteral("30"),
         true,
         false,
         false},
        {{QStringLiteral("-TIME"), QStringLiteral("1.5"), QStringLiteral("-DontAsk")},
         true,
         true,
         QStringLiteral("1.5"),
         false,
         true,
         false},
        {{QStringLiteral("-time")}, true, false, QStringLiteral("0"), false, false, false},
        {{QStringLiteral("-time"), QStringLiteral("-5")},
         true,
         false,
         QStringLiteral("-5"),
         false,
         false,
         false},
        {{QStringLiteral("-Wizard"), QStringLiteral("-auto")},
         true,
         false,
         QStringLiteral("60"),
         false,
         false,
         true},
        {{}, false, false, QStringLiteral("60"), false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        ctx = RecorderContext();
        ctx.ProgramFolder = programFolder;
        UserIni("");
        frmMain &f = Open(c.args);
        EXPECT_EQ(CheckValue(f.chkStartStop[1]), c.nextSong ? 1 : 0);
        EXPECT_EQ(CheckValue(f.chkStopRecording[1]), c.stopAfter ? 1 : 0);
        EXPECT_EQ(f.txtRecordingPeriod->text(), c.period);
        EXPECT_EQ(ctx.flags.QuitRequested, c.quit);
        EXPECT_EQ(ctx.settings.QuitAfterRecording, c.quit);
        EXPECT_EQ(fw::forms::DontAsk(), c.dontAsk);
        EXPECT_EQ(ctx.AssistantActive, c.wizard);
        delete form.data();
        fw::forms::SetDontAsk(false);
    }
}

TEST_F(MainWindowTest, RegClassesShowsItsMessageAndEndsThroughTheShutdown) {
    UserIni("");
    frmMain &f = Open({QStringLiteral("-dontask"), QStringLiteral("-regclasses")});
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Sonvale's components have been registered.")});
    EXPECT_EQ(ui.boxes[0].style, fw::forms::vbInformation);
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(port.ends, 1);
    EXPECT_FALSE(f.tmr1Second->Enabled());
    const QString log = TodaysLog();
    EXPECT_TRUE(log.contains(QStringLiteral("\tSTART\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND \r\n")));
    EXPECT_LT(log.indexOf(QStringLiteral("START")), log.indexOf(QStringLiteral("END ")));
}

TEST_F(MainWindowTest, SecondStartActivatesTheFirstAndEndsWithoutALogLine) {
    UserIni("");
    frmMain &first = Open();
    const QString logBefore = TodaysLog();
    RecorderContext ctx2;
    ctx2.ProgramFolder = programFolder;
    FakePort port2;
    auto *second = new frmMain(ctx2, port2, {});
    second->Load();
    EXPECT_TRUE(second->EndedEarly());
    EXPECT_EQ(port2.ends, 1);
    EXPECT_EQ(TodaysLog(), logBefore);
    first.hide();
    QTRY_VERIFY(first.isVisible());
    delete second;

    RecorderContext ctx3;
    ctx3.ProgramFolder = programFolder;
    FakePort port3;
    auto *update = new frmMain(ctx3, port3, {QStringLiteral("-update")});
    update->Load();
    EXPECT_FALSE(update->EndedEarly());
    EXPECT_EQ(port3.ends, 0);
    delete update;
}

TEST_F(MainWindowTest, StoredPositionMovesTheWindowOnlyWhenLeftAndTopAreSet) {
    UserIni("[Form]\r\nPos=1200;900;5000;4000\r\n");
    frmMain &f = Open();
    EXPECT_EQ(f.pos(), QPoint(1200 / f.TwipsPerPixelX, 900 / f.TwipsPerPixelY));
    delete form.data();
    UserIni("[Form]\r\nPos=0;900\r\n");
    frmMain &g = Open();
    EXPECT_NE(g.pos(), QPoint(0, 900 / g.TwipsPerPixelY));
}

TEST_F(MainWindowTest, ControlTabWrapsAroundTheTabs) {
    frmMain &f = Open();
    f.SelectTab(QStringLiteral("tab_about"));
    QTest::keyClick(&f, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.tbsMain->currentIndex(), 0);
    QTest::keyClick(&f, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.tbsMain->currentIndex(), 10);
    QTest::keyClick(&f, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.tbsMain->currentIndex(), 9);
    f.SelectTab(QStringLiteral("TAB_NOWHERE"));
    EXPECT_EQ(f.tbsMain->currentIndex(), 9);
    QVariantList args{QStringLiteral("TAB_AUDIO")};
    f.CallByName(QStringLiteral("selecttab"), args);
    EXPECT_EQ(f.tbsMain->currentIndex(), 1);
    EXPECT_TRUE(f.tmrVU->Enabled());
    f.SelectTab(QStringLiteral("TAB_PAUSE"));
    EXPECT_FALSE(f.tmrVU->Enabled());
}

// The caption's date is written as the locale orders it, its month in the chosen language.
TEST_F(MainWindowTest, LogCaptionDateIsInTheChosenLanguage) {
    const QLocale saved;
    QLocale::setDefault(QLocale::c()); // the "C" locale names its months: "16 Dec 2026"
    const struct {
        const char *language;
        const char16_t *caption;
        const char16_t *months[12];
    } cases[] = {
        {"english",
         u"Log file - ",
         {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"}},
        {"deutsch",
         u"Protokoll - ",
         {u"Jan", u"Feb", u"M\u00E4r", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov",
          u"Dez"}},
    };
    for (const auto &c : cases) {
        UserIni("[General]\r\nLanguage=" + QByteArray(c.language) + "\r\n[Options]\r\nLogFilePath=" +
                    logFolder.toUtf8() + "\r\nTempPath=" + tempFolder.toUtf8() + "\r\n",
                false);
        fw::ReleaseLocalizer();
        frmMain &f = Open();
        f.SelectTab(QStringLiteral("TAB_LOGFILE"));
        const QDate today = QDate::currentDate();
        EXPECT_EQ(f.fraLogFile->title(), QString::fromUtf16(c.caption) + QString::number(today.day()) + u' ' +
                                             QString::fromUtf16(c.months[today.month() - 1]) + u' ' +
                                             QString::number(today.year()))
            << c.language;
        // Opened again the same day, the caption is read back as today's: the log is reloaded.
        f.txtLogFile->setPlainText(QStringLiteral("stale"));
        f.SelectTab(QStringLiteral("TAB_ABOUT"));
        f.SelectTab(QStringLiteral("TAB_LOGFILE"));
        EXPECT_TRUE(f.txtLogFile->toPlainText().contains(QStringLiteral("START"))) << c.language;
        delete form.data();
    }
    QLocale::setDefault(saved);
}

TEST_F(MainWindowTest, LogTabShowsTodaysLog) {
    UserIni("");
    frmMain &f = Open();
    f.SelectTab(QStringLiteral("TAB_LOGFILE"));
    EXPECT_TRUE(f.txtLogFile->toPlainText().contains(QStringLiteral("START")));
    EXPECT_EQ(f.fraLogFile->title(),
              QStringLiteral("Log file - ") + fw::ShortDateInLanguage(QDate::currentDate()));

    // A log of another day stays until the box is empty.
    f.fraLogFile->setTitle(QStringLiteral("Log file - ") +
                           fw::ShortDateInLanguage(QDate::currentDate().addDays(-1)));
    f.txtLogFile->setPlainText(QStringLiteral("yesterday"));
    f.SelectTab(QStringLiteral("TAB_ABOUT"));
    f.SelectTab(QStringLiteral("TAB_LOGFILE"));
    EXPECT_EQ(f.txtLogFile->toPlainText(), QStringLiteral("yesterday"));
    f.txtLogFile->clear();
    f.SelectTab(QStringLiteral("TAB_ABOUT"));
    f.SelectTab(QStringLiteral("TAB_LOGFILE"));
    EXPECT_TRUE(f.txtLogFile->toPlainText().contains(QStringLiteral("START")));
}

TEST_F(MainWindowTest, CloseWhileRecordingWaitsForTheEndOfTheSong) {
    UserIni("DelayUnload=1\r\n");
    frmMain &f = Open();
    ctx.flags.RecordNow = true;
    f.chkStopRecording[0]->setEnabled(true);
    EXPECT_FALSE(f.Unload(fw::forms::vbFormControlMenu));
    EXPECT_TRUE(ctx.flags.QuitRequested);
    EXPECT_TRUE(ctx.flags.QuitWhenDone);
    EXPECT_EQ(CheckValue(f.chkStopRecording[0]), 1);
    EXPECT_EQ(f.lblStatus[1]->text(), QStringLiteral("Sonvale ends after the current song."));
    EXPECT_TRUE(f.Unload(fw::forms::vbFormCode));
    EXPECT_EQ(port.ends, 1);
}

// A full disk: the message at the end says so, with the space left and where the song is.
TEST_F(MainWindowTest, DiskFullIsReportedWithTheSpaceLeftAndWhereTheSongIs) {
    port.deferred = {910, 8, QStringLiteral("/home/u/.cache/Sonvale/sonvale/261216170000.wav"), 0,
                     QStringLiteral("12 KB")};
    frmMain &f = Open();
    ASSERT_TRUE(f.Unload());
    ASSERT_EQ(ui.boxes.size(), 1u);
    const QString text = QStringLiteral(
        "The disk of the temporary folder is full (12 KB left): recording stopped. The song recorded so far "
        "is kept in /home/u/.cache/Sonvale/sonvale/261216170000.wav, for Dovrane to encode.");
    EXPECT_EQ(ui.boxes[0].text, text);
    EXPECT_EQ(ui.boxes[0].style, fw::forms::vbCritical);
    EXPECT_TRUE(TodaysLog().contains(QStringLiteral("\tERROR\t") + text));
}

TEST_F(MainWindowTest, ShutdownRunsInItsOrderWithTimersStoppedBeforeItsMessages) {
    UserIni("DelTempFolder=1\r\nDisableSoundScheme=1\r\nStopApp=1\r\nStopAppName=/opt/tools/stop.sh\r\n"
            "StopAppParams=--now \"a b\"\r\n[Mixer]\r\nAutoUpdate=1\r\n[Providers]\r\nEnable=1\r\n");
    port.deferred = {903, 5, QStringLiteral("/tmp/x.wav"), 835};
    frmMain &f = Open();
    const QString folder = tempFolder + u'/' + shell::ProgramName();
    ASSERT_TRUE(QDir(folder).exists());
    for (const char *name : {"a.wav", "b.wav", "b.jpg"}) {
        QFile file(folder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    port.inUse = {folder + QStringLiteral("/b.wav")};
    f.tmrEncodeFile->SetEnabled(true);
    bool timersRan = false;
    ui.onBox = [&](const fw::forms::RecordingInteraction::Box &) {
        timersRan =
            timersRan || f.tmr1Second->Enabled() || f.tmrGetMediaData->Enabled() || f.tmrVU->Enabled();
        port.calls << QStringLiteral("MsgBox");
    };
    port.calls.clear();
    ASSERT_TRUE(f.Unload());
    // What capture still holds reaches its songs first. The song waiting for its encoder is
    // handed over before the song in progress is closed (closing that one would give the
    // record the live data).
    EXPECT_EQ(
        port.calls,
        (QStringList{QStringLiteral("HandOverCapture"), QStringLiteral("EncodeFile"),
                     QStringLiteral("CloseWavFile"), QStringLiteral("CloseWaveIn"),
                     QStringLiteral("MixerRestoreSnapshot"), QStringLiteral("RestoreSoundScheme"),
                     QStringLiteral("MsgBox"), QStringLiteral("MsgBox"), QStringLiteral("ReleaseProvider"),
                     QStringLiteral("StartProgram /opt/tools/stop.sh [--now \"a b\"] /opt/tools/"),
                     QStringLiteral("EndProcess 0")}));
    EXPECT_FALSE(timersRan);
    EXPECT_EQ(ui.boxes[0].text,
              QStringLiteral("The temporary file /tmp/x.wav could not be written (code 5)."));
    EXPECT_EQ(ui.boxes[0].style, fw::forms::vbCritical);
    EXPECT_EQ(ui.boxes[1].style, fw::forms::vbExclamation);
    EXPECT_FALSE(ctx.flags.CaptureToFile);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("b.wav")});
    const QString log = TodaysLog();
    EXPECT_TRUE(log.contains(QStringLiteral("\tERROR\tThe temporary file /tmp/x.wav")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tINFO\tRecording was stopped")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tSTART\t/opt/tools/stop.sh\t--now \"a b\"")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("\tEND \r\n")));
    EXPECT_NE(Ini(QStringLiteral("Form"), QStringLiteral("Pos")), QStringLiteral("<missing>"));
}

TEST_F(MainWindowTest, FailedStartProgramIsLoggedAsError) {
    UserIni("StartApp=1\r\nStartAppName=missing-program\r\n");
    port.startResult = 2;
    Open();
    EXPECT_TRUE(TodaysLog().contains(QStringLiteral("\tERROR\tFile not found (2)")));
}

TEST_F(MainWindowTest, MinimizeKeepsTheWindowReachableWithoutANotificationArea) {
    frmMain &f = Open();
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    f.show();
    f.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    const int before = CheckValue(f.chkQuickButtons);
    f.setWindowState(Qt::WindowMaximized);
    QApplication::processEvents();
    EXPECT_FALSE(f.windowState() & Qt::WindowMaximized);
    EXPECT_NE(CheckValue(f.chkQuickButtons), before);
}
