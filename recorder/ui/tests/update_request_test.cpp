// CheckForUpdate: the update page's address, three automatic checks a run, message 829 while
// the help window is open; the "-update" switch and the button reach it.
#include "framework/forms/form.h"
#include "framework/hardcore_tools.h"
#include "main_window_fixture.h"
#include "recorder/ui/update_request.h"

#include <QPushButton>

namespace rec::testing {
namespace {

// Stands in for the help window: records the addresses it is asked to check.
class FakeHelpWindow : public fw::forms::Form {
public:
    explicit FakeHelpWindow(QStringList *urls) : Form(QStringLiteral("frmWizard")), urls_(urls) {
        procedures_.Add(QStringLiteral("SetUpdateURL"), this, &FakeHelpWindow::SetUpdateURL);
    }
    void SetUpdateURL(QString URL) { urls_->append(URL); }

private:
    QStringList *urls_;
};

class UpdatePort : public FakePort {
public:
    void CheckForUpdate(bool manual) override { update.CheckForUpdate(manual); }
    UpdateRequest update;
};

class UpdateRequestTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        fw::Language() = QStringLiteral("english");
        fw::ReleaseLocalizer();
        fw::forms::FormRegistry::Instance().SetMaker(QStringLiteral("frmWizard"),
                                                     [this] { return new FakeHelpWindow(&urls); });
    }
    void TearDown() override {
        CloseHelp();
        fw::forms::FormRegistry::Instance().RemoveMaker(QStringLiteral("frmWizard"));
        MainWindowTest::TearDown();
    }
    void CloseHelp() {
        if (auto *w = fw::forms::FormRegistry::Instance().Find(QStringLiteral("frmWizard"))) w->Unload();
    }
    bool HelpOpen() const { return fw::forms::FormRegistry::Instance().Find(QStringLiteral("frmWizard")); }
    QString Address(bool manual) const {
        return QStringLiteral("https://www.quenlor.example/sonvale/update") +
               (manual ? QStringLiteral("manual") : QString()) + QStringLiteral(".php?v=2.0.7&os=") +
               fw::GetOSVersion(QStringLiteral("."));
    }

    QStringList urls;
};

TEST(UpdateAddress, BaseThenUpdateManualPhpVersionAndSystem) {
    EXPECT_EQ(
        UpdateAddress(QStringLiteral("https://h.example/s/"), true, 1, 2, 345, QStringLiteral("LX.6.1.0")),
        u"https://h.example/s/updatemanual.php?v=1.2.345&os=LX.6.1.0");
    EXPECT_EQ(
        UpdateAddress(QStringLiteral("https://h.example/s/"), false, 2, 0, 7, QStringLiteral("LX.6.1.0")),
        u"https://h.example/s/update.php?v=2.0.7&os=LX.6.1.0");
    // Without a language file the base is missing; the help window then finds no page.
    EXPECT_EQ(UpdateAddress(QString(), false, 2, 0, 7, QStringLiteral("LX.6.1.0")),
              u"update.php?v=2.0.7&os=LX.6.1.0");
}

TEST_F(UpdateRequestTest, ThreeAutomaticChecksARunAndNoneWhileTheHelpWindowIsOpen) {
    UpdateRequest update;
    update.CheckForUpdate(false);
    EXPECT_EQ(urls, QStringList{Address(false)});
    // The help window is still open (the answer is being handled): due minutes use up the
    // automatic attempts silently.
    ASSERT_TRUE(HelpOpen());
    update.CheckForUpdate(false);
    update.CheckForUpdate(false);
    EXPECT_EQ(update.Count(), 3);
    EXPECT_EQ(urls.size(), 1);
    EXPECT_TRUE(ui.boxes.isEmpty());
    // A manual check while it is open: message 829 and nothing sent.
    update.CheckForUpdate(true);
    EXPECT_EQ(urls.size(), 1);
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(ui.boxes[0].text, fw::FormatMsg(829));
    EXPECT_EQ(ui.boxes[0].style, fw::forms::vbInformation);
    EXPECT_EQ(update.Count(), 4);

    CloseHelp();
    update.CheckForUpdate(false);
    EXPECT_EQ(urls.size(), 1) << "a fourth automatic check";
    update.CheckForUpdate(true);
    EXPECT_EQ(urls, (QStringList{Address(false), Address(true)}));
}

TEST_F(UpdateRequestTest, TheUpdateSwitchAndTheButtonMakeManualChecks) {
    UpdatePort updates;
    form = new frmMain(ctx, updates, {QStringLiteral("-update")});
    form->Load();
    EXPECT_EQ(urls, QStringList{Address(true)});
    // The answer is still being handled: the button is refused with 829.
    form->cmdCheckUpdateNow->click();
    EXPECT_EQ(urls.size(), 1);
    EXPECT_EQ(BoxTexts(), QStringList{fw::FormatMsg(829)});
    // Once the help window has gone the next check is made.
    CloseHelp();
    form->cmdCheckUpdateNow->click();
    EXPECT_EQ(urls, (QStringList{Address(true), Address(true)}));
    // Help pages reach the button by its procedure.
    CloseHelp();
    fw::forms::CallFormProcedure(QStringLiteral("frmMain"), QStringLiteral("cmdCheckUpdateNow_Click"));
    EXPECT_EQ(urls.size(), 3);
    delete form.data();

    // Without the switch no check is made at start.
    urls.clear();
    CloseHelp();
    form = new frmMain(ctx, updates, {});
    form->Load();
    EXPECT_TRUE(urls.isEmpty());
}

} // namespace
} // namespace rec::testing
