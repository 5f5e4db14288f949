// The recorder's main window driven by its shipped assistant pages through the real help
// window: a page from the help folder changes the recorder's settings, the same page from
// elsewhere changes nothing.
#include "framework/help/frm_wizard.h"
#include "framework/help/tests/help_pages_fixture.h"
#include "main_window_fixture.h"

#include <QSignalSpy>
#include <QWebEnginePage>

namespace rec::testing {

namespace {

using fw::forms::CheckValue;
using fw::help::testing::RunInPage;

class HelpPagesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        fw::help::testing::CopyShippedHelp(programFolder);
        fw::help::InstallHelpWindow({programFolder, &ctx.AssistantActive});
    }
    void TearDown() override {
        if (auto *w = Wizard()) w->Unload();
        QTest::qWait(50);
        fw::forms::FormRegistry::Instance().RemoveMaker(QStringLiteral("frmWizard"));
        MainWindowTest::TearDown();
    }
    fw::help::frmWizard *Wizard() const {
        return qobject_cast<fw::help::frmWizard *>(
            fw::forms::FormRegistry::Instance().Find(QStringLiteral("frmWizard")));
    }
    // Waits for the page now loading to ask to be bound; its answer.
    static bool WaitForCheck(fw::help::frmWizard *w, bool *trusted) {
        QSignalSpy checked(w, &fw::help::frmWizard::PageChecked);
        if (!checked.wait(60000)) return false;
        *trusted = checked.first().at(0).toBool();
        return true;
    }
    static void Click(fw::help::frmWizard *w, const QString &selector) {
        RunInPage(w->Page(), QStringLiteral("document.querySelector('%1').click(); true").arg(selector));
    }
};

} // namespace

TEST_F(HelpPagesTest, FoldersAssistantPageSetsTheRecordersOptionsAndTabs) {
    frmMain &f = Open();
    f.show();
    ASSERT_EQ(CheckValue(f.chkDelTemp), 0);
    fw::forms::CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"),
                                 {QStringLiteral("wiz_folders.htm"), false});
    fw::help::frmWizard *w = Wizard();
    ASSERT_TRUE(w);
    bool trusted = false;
    ASSERT_TRUE(WaitForCheck(w, &trusted));
    ASSERT_TRUE(trusted);
    EXPECT_EQ(RunInPage(w->Page(), QStringLiteral("document.querySelector('input[name=chkDelTemp]').checked")),
              QVariant(false));

    Click(w, QStringLiteral("input[name=chkDelTemp]"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Ini(QStringLiteral("Options"), QStringLiteral("DelTemp")) == u"1"; },
                                10000));
    EXPECT_EQ(CheckValue(f.chkDelTemp), 1);
    EXPECT_TRUE(ctx.settings.DelTemp);
    Click(w, QStringLiteral("a[command=\"SelectTab TAB_FOLDERS\"]"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.SelectedTabKey() == u"TAB_FOLDERS"; }, 10000));

    // The same page copied out of the help folder is shown but drives nothing.
    QFile::copy(programFolder + QStringLiteral("/Help/english/wiz_folders.htm"),
                programFolder + QStringLiteral("/wiz_folders.htm"));
    f.SelectTab(QStringLiteral("TAB_ABOUT"));
    w->Page()->load(QUrl::fromLocalFile(programFolder + QStringLiteral("/wiz_folders.htm")));
    ASSERT_TRUE(WaitForCheck(w, &trusted));
    EXPECT_FALSE(trusted);
    Click(w, QStringLiteral("input[name=chkDelTemp]"));
    Click(w, QStringLiteral("input[name=chkUseMusicSubfolder]"));
    Click(w, QStringLiteral("a[command=\"SelectTab TAB_FOLDERS\"]"));
    QTest::qWait(300);
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("DelTemp")), QStringLiteral("1"));
    EXPECT_EQ(CheckValue(f.chkDelTemp), 1);
    EXPECT_EQ(f.SelectedTabKey(), QStringLiteral("TAB_ABOUT"));
}

TEST_F(HelpPagesTest, FirstRunPageTicksTheHiddenStartupBox) {
    frmMain &f = Open();
    f.show();
    fw::forms::CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"),
                                 {QStringLiteral("1st.htm"), false});
    fw::help::frmWizard *w = Wizard();
    ASSERT_TRUE(w);
    bool trusted = false;
    ASSERT_TRUE(WaitForCheck(w, &trusted));
    ASSERT_TRUE(trusted);
    // The box lies outside the window, yet the page operates it.
    Click(w, QStringLiteral("input[name=chkNoStartupInfo]"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Ini(QStringLiteral("Options"), QStringLiteral("NoStartupInfo")) == u"1"; }, 10000));
    // "go wizard" opens the assistant's first page.
    Click(w, QStringLiteral("a[command=\"go wizard\"]"));
    ASSERT_TRUE(WaitForCheck(w, &trusted));
    EXPECT_TRUE(w->Page()->url().path().endsWith(QStringLiteral("/wizard.htm")));
}

TEST_F(HelpPagesTest, HelpKeysOpenTheTabsPageBesideTheMainWindow) {
    frmMain &f = Open();
    f.show();
    f.SelectTab(QStringLiteral("TAB_PAUSE"));
    QTest::keyClick(&f, Qt::Key_F1, Qt::AltModifier);
    fw::help::frmWizard *w = Wizard();
    ASSERT_TRUE(w);
    bool trusted = false;
    ASSERT_TRUE(WaitForCheck(w, &trusted));
    EXPECT_TRUE(w->Page()->url().path().endsWith(QStringLiteral("/pauserecognition.htm")));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Pause Recognition"));
    EXPECT_TRUE(w->isVisible());
    // The procedures that pages call to record are there.
    for (const char *name : {"cmdStartStop_Click", "cmdQuickRecord_Click", "cmdSkipThisRecording_Click"})
        EXPECT_TRUE(f.Procedures().Has(QString::fromLatin1(name))) << name;
}

} // namespace rec::testing
