// The help window with the real web engine: pages from the help folder drive a window's
// controls and procedures, pages from elsewhere are shown but drive nothing.
#include "framework/forms/form.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/recording_interaction.h"
#include "framework/forms/vb_controls.h"
#include "framework/help/frm_wizard.h"
#include "framework/localizer.h"
#include "help_pages_fixture.h"
#include "platform/shell/folders.h"
#include "tests/support/http_test_server.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebEngineView>

using namespace fw::help;
using fw::help::testing::RunInPage;
using fw::help::testing::WriteFile;

namespace {

class MainForm : public fw::forms::Form {
public:
    MainForm() : Form(QStringLiteral("frmMain")) {
        chkDelTemp = fw::forms::Named(new QCheckBox(this), QStringLiteral("chkDelTemp"));
        fw::forms::OnClick(chkDelTemp, [this] { calls << QStringLiteral("chkDelTemp_Click"); });
        cmdCheckUpdateNow = fw::forms::Named(new QPushButton(this), QStringLiteral("cmdCheckUpdateNow"));
        procedures_.Add(QStringLiteral("SelectTab"), this, &MainForm::SelectTab);
        procedures_.Add(QStringLiteral("cmdCheckUpdateNow_Click"), this, &MainForm::CheckUpdate);
    }
    void SelectTab(QString tab) { calls << QStringLiteral("SelectTab ") + tab; }
    void CheckUpdate() { calls << QStringLiteral("cmdCheckUpdateNow_Click"); }
    QCheckBox *chkDelTemp = nullptr;
    QPushButton *cmdCheckUpdateNow = nullptr;
    QStringList calls;

protected:
    void Form_Released() override {}
};

const QByteArray kDrivingPage = R"(<!DOCTYPE html><html><head><meta name="version" content="2">
<title>Driving page</title></head><body>
<input type="checkbox" name="chkDelTemp" id="box">
<a href="#" id="tab" command="SelectTab TAB_AUDIO">audio</a>
<a href="#" id="update" name="cmdCheckUpdateNow">update</a>
<a href="#" id="dispatch" form="frmWizard" command="DispatchCommand">dispatch</a>
<a href="#" id="next" command="go next">next</a>
</body></html>)";

class WizardWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        for (const char *v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString dir = home.filePath(QString::fromLatin1(v));
            QDir().mkpath(dir);
            qputenv(v, dir.toLocal8Bit());
        }
        qputenv("SONVALE_REGISTRY_DIR", home.filePath(QStringLiteral("registry")).toLocal8Bit());
        shell::SetVersionInfo({QStringLiteral("Quenlor"), QStringLiteral("Sonvale"), 1, 0, 0});
        program = home.filePath(QStringLiteral("program"));
        fw::help::testing::CopyShippedHelp(program);
        help = program + QStringLiteral("/Help/english/");
        WriteFile(help + QStringLiteral("driving.htm"), kDrivingPage);
        WriteFile(program + QStringLiteral("/Help/english2/driving.htm"), kDrivingPage);
        fw::SetLanguageFolder(program);
        fw::Language() = QStringLiteral("english");
        fw::ReleaseLocalizer();
        InstallHelpWindow({program, &assistant});
        main.setGeometry(500, 50, 250, 200);
        main.Load();
        main.show();
    }
    void TearDown() override {
        if (auto *w = Wizard()) w->Unload();
        QTest::qWait(50);
        fw::forms::FormRegistry::Instance().RemoveMaker(QStringLiteral("frmWizard"));
        fw::Language() = QString();
        fw::ReleaseLocalizer();
        fw::SetLanguageFolder(QString());
    }
    // Points the language file's online help address at url.
    void SetOnlineHelp(const QString &url) {
        QFile f(program + QStringLiteral("/english.lang"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        f.close();
        for (QString &l : lines)
            if (l.startsWith(QStringLiteral("onlinehelp="))) l = QStringLiteral("onlinehelp=") + url;
        WriteFile(f.fileName(), lines.join(u'\n').toUtf8());
        fw::ReleaseLocalizer();
    }
    frmWizard *Wizard() {
        return qobject_cast<frmWizard *>(
            fw::forms::FormRegistry::Instance().Find(QStringLiteral("frmWizard")));
    }
    // Opens page through the window and waits until the page asked to be bound.
    frmWizard *Open(const QString &page, bool *trusted = nullptr) {
        fw::forms::CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"), {page, false});
        frmWizard *w = Wizard();
        if (!w) return nullptr;
        QSignalSpy checked(w, &frmWizard::PageChecked);
        if (!checked.wait(60000)) return nullptr;
        if (trusted) *trusted = checked.first().at(0).toBool();
        return w;
    }
    void Click(frmWizard *w, const char *id) {
        RunInPage(w->Page(),
                  QStringLiteral("document.getElementById('%1').click(); true").arg(QString::fromLatin1(id)));
    }

    QTemporaryDir home;
    QString program, help;
    bool assistant = false;
    MainForm main;
    fw::forms::RecordingInteraction ui;
};

} // namespace

TEST_F(WizardWindowTest, LocalAssistantPageDrivesTheWindow) {
    fw::forms::SetCheckValue(main.chkDelTemp, 1);
    bool trusted = false;
    frmWizard *w = Open(QStringLiteral("driving.htm"), &trusted);
    ASSERT_TRUE(w);
    EXPECT_TRUE(trusted);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Driving page"));
    // The page shows the window's state, and the page's own scripts cannot reach the bridge.
    EXPECT_EQ(RunInPage(w->Page(), QStringLiteral("document.getElementById('box').checked")).toBool(), true);
    EXPECT_EQ(RunInPage(w->Page(), QStringLiteral("typeof qt")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(
        RunInPage(w->Page(), QStringLiteral("document.getElementById('update').getAttribute('command')"))
            .toString(),
        QStringLiteral("click"));
    main.calls.clear();

    Click(w, "box");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fw::forms::CheckValue(main.chkDelTemp) == 0; }, 10000));
    Click(w, "tab");
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.calls.size() == 2; }, 10000));
    Click(w, "update");
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.calls.size() == 3; }, 10000));
    EXPECT_EQ(main.calls,
              (QStringList{QStringLiteral("chkDelTemp_Click"), QStringLiteral("SelectTab TAB_AUDIO"),
                           QStringLiteral("cmdCheckUpdateNow_Click")}));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);

    // The dispatchers themselves cannot be called from a page: that click only beeps.
    ui.beeps = 0;
    Click(w, "dispatch");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.beeps == 1; }, 10000));
}

TEST_F(WizardWindowTest, PagesOutsideTheHelpFolderDriveNothing) {
    WriteFile(program + QStringLiteral("/outside.htm"), kDrivingPage);
    frmWizard *w = Open(QStringLiteral("index.htm"));
    ASSERT_TRUE(w);
    for (const QString &page :
         {program + QStringLiteral("/outside.htm"), program + QStringLiteral("/Help/english2/driving.htm")}) {
        QSignalSpy checked(w, &frmWizard::PageChecked);
        w->Page()->load(QUrl::fromLocalFile(page));
        ASSERT_TRUE(checked.wait(60000)) << page.toStdString();
        EXPECT_FALSE(checked.first().at(0).toBool());
        main.calls.clear();
        Click(w, "box");
        Click(w, "tab");
        Click(w, "update");
        QTest::qWait(300);
        EXPECT_EQ(fw::forms::CheckValue(main.chkDelTemp), 0);
        EXPECT_TRUE(main.calls.isEmpty());
        EXPECT_EQ(
            RunInPage(w->Page(), QStringLiteral("document.getElementById('update').hasAttribute('command')"))
                .toBool(),
            false);
    }
}

// A small window that stays on top (the recorder's cover window) in the help's half of the
// screen: the help starts below it, so that none of its text lies under that window.
TEST_F(WizardWindowTest, OpensBelowASmallWindowThatStaysOnTop) {
    const QRect area = main.screen()->availableGeometry();
    fw::forms::Form cover(QStringLiteral("frmCoverButtons"), nullptr,
                          Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setGeometry(area.left() + 150, area.top(), 106, 107);
    cover.Load();
    cover.show();
    frmWizard *w = Open(QStringLiteral("wizard.htm"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->frameGeometry().left(), area.left());
    EXPECT_FALSE(w->frameGeometry().intersects(cover.frameGeometry()));
    EXPECT_LE(w->frameGeometry().bottom(), area.bottom());
}

TEST_F(WizardWindowTest, OpensBesideTheCallerAndStepsThroughTheAssistant) {
    bool trusted = false;
    frmWizard *w = Open(QStringLiteral("wizard.htm"), &trusted);
    ASSERT_TRUE(w);
    EXPECT_TRUE(trusted);
    EXPECT_TRUE(w->isVisible());
    const QRect area = main.screen()->availableGeometry();
    // The main window's centre is right of the middle: the help takes the left half.
    EXPECT_EQ(w->frameGeometry().left(), area.left());
    EXPECT_EQ(w->frameGeometry().top(), area.top());
    EXPECT_EQ(w->frameGeometry().width(), area.width() / 2);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sonvale Assistant"));
    EXPECT_EQ(w->ActivePages().value(1).Url, QStringLiteral("wiz_device.htm"));

    // "go next" opens the next page of the list.
    QSignalSpy checked(w, &frmWizard::PageChecked);
    RunInPage(w->Page(), QStringLiteral("document.querySelector('.nav a').click(); true"));
    ASSERT_TRUE(checked.wait(60000));
    EXPECT_TRUE(w->Page()->url().path().endsWith(QStringLiteral("/wiz_device.htm")));
    // Back returns to the assistant's first page; forward is then possible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->cmdMove[0]->isEnabled(); }, 10000));
    EXPECT_FALSE(w->cmdMove[1]->isEnabled());
    checked.clear();
    QTest::mouseClick(w->cmdMove[0], Qt::LeftButton);
    ASSERT_TRUE(checked.wait(60000));
    EXPECT_TRUE(w->Page()->url().path().endsWith(QStringLiteral("/wizard.htm")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->cmdMove[1]->isEnabled(); }, 10000));

    // With the main window on the left the help goes to the right half.
    main.move(area.left(), area.top());
    fw::forms::CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"),
                                 {QStringLiteral("index.htm"), false});
    EXPECT_EQ(w->frameGeometry().left(), area.left() + area.width() / 2);
}

TEST_F(WizardWindowTest, KeysToolbarAndUnload) {
    frmWizard *w = Open(QStringLiteral("recording.htm"));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->cmdOnOffline->isVisible());
    QApplication::setActiveWindow(w);
    w->txtSearch->setFocus();
    // Search needs three characters; Enter in the box searches nothing.
    QTest::keyClicks(w->txtSearch, QStringLiteral("ab"));
    EXPECT_FALSE(w->cmdSearch->isEnabled());
    QTest::keyClicks(w->txtSearch, QStringLiteral("c"));
    EXPECT_TRUE(w->cmdSearch->isEnabled());
    const QUrl before = w->Page()->url();
    QTest::keyClick(w->txtSearch, Qt::Key_Return);
    QTest::qWait(200);
    EXPECT_EQ(w->Page()->url(), before);

    // F2 opens the assistant and sets the assistant flag; Esc unloads the window, which
    // clears it.
    QSignalSpy checked(w, &frmWizard::PageChecked);
    QTest::keyClick(w->txtSearch, Qt::Key_F2);
    ASSERT_TRUE(checked.wait(60000));
    EXPECT_TRUE(assistant);
    EXPECT_TRUE(w->Page()->url().path().endsWith(QStringLiteral("/wizard.htm")));
    QPointer<frmWizard> gone(w);
    QTest::keyClick(w->txtSearch, Qt::Key_Escape);
    EXPECT_FALSE(assistant);
    EXPECT_FALSE(Wizard());
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 5000));
}

// The offline encoder's window: Enter in the search box presses Search, the default button,
// and the space bar on the focused Assistant button presses it.
TEST_F(WizardWindowTest, InTheOfflineEncodersWindowEnterSearchesAndTheKeyboardPressesButtons) {
    fw::forms::FormRegistry::Instance().RemoveMaker(QStringLiteral("frmWizard"));
    WizardSettings older{program, &assistant};
    older.buttonsActOnClick = true;
    InstallHelpWindow(older);
    frmWizard *w = Open(QStringLiteral("recording.htm"));
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(w);
    w->txtSearch->setFocus();
    QTest::keyClicks(w->txtSearch, QStringLiteral("abc"));
    QTest::keyClick(w->txtSearch, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w->Page()->url().toString().contains(QStringLiteral("search")); }, 30000))
        << w->Page()->url().toString().toStdString();
    w->cmdWizard->setFocus();
    QTest::keyClick(w->cmdWizard, Qt::Key_Space);
    EXPECT_TRUE(assistant);
}

TEST_F(WizardWindowTest, WithoutTheOnlineHelpTheLocalPagesWorkAndTheWindowSaysSo) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    SetOnlineHelp(QStringLiteral("https://127.0.0.1:%1/help/english/").arg(port));
    fw::forms::CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"),
                                 {QStringLiteral("wizard.htm"), true});
    frmWizard *w = Wizard();
    ASSERT_TRUE(w);
    QSignalSpy checked(w, &frmWizard::PageChecked);
    // The browser's error page comes first; then the local page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checked.isEmpty() && checked.last().at(0).toBool(); }, 60000));
    EXPECT_TRUE(w->Page()->url().isLocalFile());
    EXPECT_TRUE(w->Page()->url().path().endsWith(QStringLiteral("/wizard.htm")));
    EXPECT_FALSE(w->OnlineMode());
    EXPECT_TRUE(w->lblNotice->isVisibleTo(w));
    EXPECT_EQ(w->lblNotice->text(), fw::FormatMsg(100180));
    // The local page list steps through the pages meanwhile.
    EXPECT_EQ(w->ActivePages(), w->LocalPages());
}

TEST_F(WizardWindowTest, OnlinePageListComesFromTheHelpSite) {
    testsupport::HttpTestServer server;
    QJsonObject routes;
    routes[QStringLiteral("/help/english/Sonvale.nav")] = QJsonObject{
        {QStringLiteral("body"), QStringLiteral("intro=intro.htm\r\nbad=a=b\r\nwizard=wizard.htm\r\n")}};
    if (!server.Start(routes, true)) GTEST_SKIP() << server.Error().toStdString();
    qputenv("SONVALE_TEST_CA_FILE", server.CaFile().toLocal8Bit());
    SetOnlineHelp(server.Url(QStringLiteral("/help/english/")).toString());
    frmWizard *w = Open(QStringLiteral("index.htm"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->OnlinePages().size() == 2; }, 20000));
    EXPECT_EQ(w->OnlinePages().value(1).Url, QStringLiteral("wizard.htm"));
    qunsetenv("SONVALE_TEST_CA_FILE");
}

TEST_F(WizardWindowTest, FreshWindowTitleToolbarButtonsAndHelpKeysOfOtherWindows) {
    auto *w = qobject_cast<frmWizard *>(
        fw::forms::FormRegistry::Instance().DefaultInstance(QStringLiteral("frmWizard")));
    ASSERT_TRUE(w);
    // While about:blank is shown the caption is the window's own text.
    EXPECT_EQ(w->windowTitle(), fw::FormatMsg(100000));
    // No web engine yet: the page browser comes with the first page shown.
    EXPECT_EQ(w->objWebBrowser1, nullptr);

    // A program window without a key handler of its own: Alt+F1 opens its page from this
    // computer, F2 the assistant.
    QSignalSpy checked(w, &frmWizard::PageChecked);
    EXPECT_TRUE(HandleHelpKey(Qt::Key_F1, Qt::AltModifier, QStringLiteral("encode"), &assistant));
    ASSERT_TRUE(checked.wait(60000));
    EXPECT_TRUE(w->Page()->url().path().endsWith(QStringLiteral("/encode.htm")));
    ASSERT_TRUE(w->objWebBrowser1);
    EXPECT_EQ(w->objWebBrowser1->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(assistant);
    EXPECT_FALSE(HandleHelpKey(Qt::Key_F5, {}, QStringLiteral("encode"), &assistant));

    // The toolbar acts when the left button is let go over it, not on keys.
    QTest::keyClick(w->cmdWizard, Qt::Key_Space);
    QTest::qWait(200);
    EXPECT_FALSE(assistant);
    checked.clear();
    QTest::mouseClick(w->cmdWizard, Qt::LeftButton);
    EXPECT_TRUE(assistant);
    ASSERT_TRUE(checked.wait(60000));
    EXPECT_TRUE(w->Page()->url().path().endsWith(QStringLiteral("/wizard.htm")));
}
