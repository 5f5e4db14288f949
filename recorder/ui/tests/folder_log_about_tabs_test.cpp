// The folders, log file and information tabs: the folder dialog's loop and refusals, the
// log dialogs with the frame caption and the deletion of logs only, and the links.
#include "link_opener.h"
#include "main_window_fixture.h"

#include <QPlainTextEdit>

using namespace rec;
using namespace rec::testing;

namespace {

class FolderTabs : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        musicFolder = home.filePath(QStringLiteral("music"));
        for (const QString &d : {musicFolder, logFolder, tempFolder}) QDir().mkpath(d);
        UserIni("MusicPath=" + musicFolder.toUtf8() + "\r\n");
    }
    QString musicFolder;
};

} // namespace

TEST_F(FolderTabs, TheMusicFolderMayNotBeTheTemporaryFolder) {
    frmMain &f = Open();
    EXPECT_EQ(f.txtPath[1]->toolTip(), musicFolder);
    ui.folders << tempFolder + u'/'; // the same folder, written another way
    f.cmdGetDir_Click(1);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral(
                              "The folder for temporary files and the music folder must not be the same.")});
    EXPECT_EQ(ui.boxes[0].style, fw::forms::vbExclamation);
    EXPECT_EQ(ui.folderStarts, QStringList{musicFolder});
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("MusicPath")), musicFolder);
    EXPECT_EQ(fw::app().Paths[fw::MusicPath], musicFolder);

    ui.boxes.clear();
    const QString other = home.filePath(QStringLiteral("other music"));
    QDir().mkpath(other);
    ui.folders << other;
    QVariantList music{1};
    f.CallByName(QStringLiteral("CMDGETDIR_CLICK"), music);
    EXPECT_TRUE(ui.boxes.isEmpty());
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("MusicPath")), other);
    EXPECT_EQ(fw::app().Paths[fw::MusicPath], other); // the next song goes there
    EXPECT_EQ(f.txtPath[1]->toolTip(), other);
}

TEST_F(FolderTabs, ANewTemporaryFolderCountsFromTheNextStart) {
    frmMain &f = Open();
    const QString next = home.filePath(QStringLiteral("new temp"));
    ui.folders << next; // need not exist yet: the start-up creates it
    f.cmdGetDir_Click(0);
    EXPECT_EQ(BoxTexts(),
              QStringList{QStringLiteral("The change takes effect when Sonvale starts the next time.")});
    EXPECT_EQ(ui.boxes[0].style, fw::forms::vbInformation);
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("TempPath")), next);
    EXPECT_EQ(f.txtPath[0]->toolTip(), next);
    EXPECT_EQ(fw::app().Paths[fw::TempPath], tempFolder);
    EXPECT_EQ(ui.folderStarts.size(), 1);

    // Choosing the music folder is refused; with the folder in force missing, cancel ends it.
    QDir(tempFolder).removeRecursively();
    ui.boxes.clear();
    ui.folders << musicFolder;
    f.cmdGetDir_Click(0);
    EXPECT_EQ(BoxTexts(),
              (QStringList{
                  QStringLiteral("The folder for temporary files and the music folder must not be the same."),
                  QStringLiteral("This folder does not exist. Please choose another one.")}));
    EXPECT_EQ(ui.folderStarts.size(), 3);
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("TempPath")), next);
}

TEST_F(FolderTabs, TheLogFolderMustExistAndCancelChangesNothing) {
    frmMain &f = Open();
    const QString missing = home.filePath(QStringLiteral("no such folder"));
    const QString logs = home.filePath(QStringLiteral("new logs"));
    QDir().mkpath(logs);
    ui.folders << missing << logs;
    f.cmdGetDir_Click(2);
    EXPECT_EQ(BoxTexts(),
              QStringList{QStringLiteral("This folder does not exist. Please choose another one.")});
    EXPECT_EQ(ui.folderStarts, (QStringList{logFolder, missing}));
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("LogFilePath")), logs);
    EXPECT_EQ(fw::app().Paths[fw::LogFilePath], logs);

    ui.boxes.clear();
    f.cmdGetDir_Click(2); // cancelled
    EXPECT_TRUE(ui.boxes.isEmpty());
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("LogFilePath")), logs);
}

// Cancel while the music or log folder in force is gone: the missing folder is reported and
// the dialog opens again, until an existing folder is chosen.
TEST_F(FolderTabs, CancelWhileTheFolderInForceIsMissingAsksAgain) {
    frmMain &f = Open();
    const struct {
        int index;
        QString folder;
        const char *key;
        fw::PathIndex path;
    } cases[] = {{1, musicFolder, "MusicPath", fw::MusicPath},
                 {2, logFolder, "LogFilePath", fw::LogFilePath}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        ui.boxes.clear();
        ui.folderStarts.clear();
        QDir(c.folder).removeRecursively();
        const QString other = home.filePath(QStringLiteral("chosen ") + QLatin1String(c.key));
        QDir().mkpath(other);
        ui.folders << QString() << other; // Cancel, then a folder that exists
        f.cmdGetDir_Click(std::int16_t(c.index));
        EXPECT_EQ(BoxTexts(),
                  QStringList{QStringLiteral("This folder does not exist. Please choose another one.")});
        EXPECT_EQ(ui.boxes.value(0).style, fw::forms::vbExclamation);
        EXPECT_EQ(ui.folderStarts, (QStringList{c.folder, c.folder}));
        EXPECT_EQ(Ini(QStringLiteral("Options"), QLatin1String(c.key)), other);
        EXPECT_EQ(fw::app().Paths[c.path], other);
    }
}

TEST_F(FolderTabs, TheFileNameTemplateIsStoredWhenTheBoxIsLeft) {
    frmMain &f = Open();
    f.show();
    f.txtMusicFileTemplate[1]->setFocus();
    f.txtMusicFileTemplate[1]->setText(QStringLiteral("%Title% (%Artist%)"));
    f.txtMusicFolderTemplate->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("MusicFileTemplate2")),
              QStringLiteral("%Title% (%Artist%)"));
    EXPECT_EQ(ctx.settings.MusicFileTemplate[1], QStringLiteral("%Title% (%Artist%)"));
}

namespace {

class LogTab : public FolderTabs {
protected:
    QString Log(const QString &folder, const char *name, const QByteArray &text = "line\r\n") {
        QDir().mkpath(folder);
        const QString file = folder + u'/' + QLatin1String(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return file;
    }
};

} // namespace

TEST_F(LogTab, APickedLogShowsItsDateOrNameInTheFrame) {
    frmMain &f = Open();
    ui.files << QStringList{Log(logFolder, "20071231.log", "first\r\nlast line\r\n")};
    f.cmdOpenLogFile_Click();
    ASSERT_EQ(ui.fileRequests.size(), 1);
    const fw::forms::FileDialogRequest &r = ui.fileRequests[0];
    EXPECT_EQ(r.title, QStringLiteral("Choose a log file"));
    EXPECT_EQ(r.initialFolder, logFolder);
    EXPECT_EQ(r.proposedName,
              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
    EXPECT_EQ(r.filter, QStringLiteral("Log files%1*.log%1All files%1*%1").arg(QChar(0)));
    EXPECT_TRUE(r.mustExist);
    EXPECT_EQ(f.fraLogFile->title(), QStringLiteral("Log file - 2007-12-31"));
    EXPECT_EQ(f.txtLogFile->toPlainText(), QStringLiteral("first\nlast line\n"));
    EXPECT_EQ(f.txtLogFile->textCursor().position(), f.txtLogFile->toPlainText().size());
    EXPECT_TRUE(f.cmdOpenLogFile->isEnabled());

    ui.files << QStringList{Log(logFolder, "encode.log")};
    f.cmdOpenLogFile_Click();
    EXPECT_EQ(f.fraLogFile->title(), QStringLiteral("Log file - encode.log "));
    ui.files << QStringList{Log(logFolder, "12345.log")}; // no daily log: not eight digits
    f.cmdOpenLogFile_Click();
    EXPECT_EQ(f.fraLogFile->title(), QStringLiteral("Log file - 12345.log "));

    f.cmdOpenLogFile_Click(); // cancelled: all stays
    EXPECT_EQ(f.fraLogFile->title(), QStringLiteral("Log file - 12345.log "));
    EXPECT_EQ(f.txtLogFile->toPlainText(), QStringLiteral("line\n"));
}

TEST_F(LogTab, OnlyTheProgramsLogsInTheLogFolderAreDeleted) {
    frmMain &f = Open();
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    const QStringList deleted{Log(logFolder, "20071230.log"), Log(logFolder, "20071231.log"),
                              Log(logFolder, "encode.log")};
    const QStringList kept{Log(logFolder, "Include.txt"), Log(elsewhere, "20071229.log"),
                           Log(logFolder + QStringLiteral("/sub"), "20071228.log"),
                           Log(elsewhere, "target.txt")};
    const QString link = logFolder + QStringLiteral("/20071227.log");
    ASSERT_TRUE(QFile::link(kept.last(), link));
    ui.files << deleted + kept + QStringList{link};
    f.cmdDeleteLogFiles_Click();
    ASSERT_EQ(ui.fileRequests.size(), 1);
    EXPECT_TRUE(ui.fileRequests[0].multiSelect);
    EXPECT_EQ(ui.fileRequests[0].title, QStringLiteral("Choose the log files to delete"));
    EXPECT_EQ(ui.fileRequests[0].initialFolder, logFolder);
    for (const QString &file : deleted) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    for (const QString &file : kept) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(ui.boxes.isEmpty()); // no question: choosing is deleting

    f.cmdDeleteLogFiles_Click(); // cancelled
    EXPECT_TRUE(QFile::exists(kept[0]));
}

TEST_F(LogTab, TheLogTabShowsTodaysLog) {
    frmMain &f = Open();
    Log(logFolder,
        QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1().append(".log").constData(),
        "today\r\n");
    f.SelectTab(QStringLiteral("TAB_LOGFILE"));
    EXPECT_EQ(f.txtLogFile->toPlainText(), QStringLiteral("today\n"));
    EXPECT_TRUE(f.fraLogFile->title().startsWith(QStringLiteral("Log file - ")));
}

TEST_F(MainWindowTest, TheInformationTabOpensTheMakersPagesOnly) {
    LinkOpener opener;
    frmMain &f = Open();
    for (QWidget *w : std::initializer_list<QWidget *>{f.lblHomePage, f.picTaskBar[0], f.lblMailTo}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
    f.cmdNews->click();
    f.cmdCheckUpdateNow->click();
    QVariantList none;
    f.CallByName(QStringLiteral("cmdCheckUpdateNow_Click"), none);
    EXPECT_EQ(opener.opened,
              (QStringList{QStringLiteral("https://www.quenlor.example/sonvale/"),
                           QStringLiteral("https://www.quenlor.example/sonvale/"),
                           QStringLiteral("mailto:sonvale@quenlor.example"),
                           QStringLiteral("https://www.quenlor.example/sonvale/news.htm?v=2.0.7")}));
    EXPECT_EQ(
        port.calls.filter(QStringLiteral("CheckForUpdate")),
        (QStringList{QStringLiteral("CheckForUpdate manual"), QStringLiteral("CheckForUpdate manual")}));
}

TEST_F(MainWindowTest, ALanguageFileNamingAnythingButAWebPageOpensNothing) {
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "mailto:someone@example.org"}) {
        SCOPED_TRACE(address);
        QFile lang(programFolder + QStringLiteral("/english.lang"));
        ASSERT_TRUE(lang.open(QIODevice::ReadOnly));
        QByteArray text = lang.readAll();
        lang.close();
        const qsizetype at = text.indexOf("\nhomepage=");
        ASSERT_GE(at, 0);
        text.replace(at + 1, text.indexOf('\n', at + 1) - at - 1, QByteArray("homepage=") + address);
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lang.write(text);
        lang.close();
        fw::ReleaseLocalizer();
        LinkOpener opener;
        frmMain &f = Open();
        f.cmdNews->click();
        QVariantList none;
        f.CallByName(QStringLiteral("cmdNews_Click"), none);
        EXPECT_TRUE(opener.opened.isEmpty()) << opener.opened.join(u' ').toStdString();
        delete form.data();
    }
}

TEST_F(MainWindowTest, TheTabsProceduresAreCallableByName) {
    frmMain &f = Open();
    for (const char *name : {"cmdGetDir_Click", "cmdNews_Click", "cmdCheckUpdateNow_Click",
                             "cmdDeleteLogFiles_Click", "cmdOpenLogFile_Click", "cmdAddToWatchList_Click",
                             "AddToWatchList", "cmdDeleteFromWatchList_Click"})
        EXPECT_TRUE(f.Procedures().Has(QLatin1String(name))) << name;
}
