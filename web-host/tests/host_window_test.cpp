// The host window on the real web engine: host code from completed pages, the bridge, keys
// and system menu, the settings panel, the placement in the registry.
#include "framework/registry_settings.h"
#include "tests/support/http_test_server.h"
#include "web-host/tests/web_host_fixture.h"
#include "web-host/tests/web_host_parts.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>

using namespace webhosttest;
using webhost::HostKind;

using HostCodeTest = HostWindowTest;

TEST_F(HostCodeTest, MainRunsForHomePagesAndSizesTheClientArea) {
    WriteFile(
        site + QStringLiteral("/index.htm"),
        HostPage(0, QStringLiteral("Sub Main()\n  Size 400, 300\n  mtFormSizeAndPosition = Home & \"|\" & "
                                   "App.Title & \"|\" & frmMain.objBrowser(0).Top\nEnd Sub")));
    Open();
    const QPoint before = window->pos();
    ASSERT_TRUE(WaitHandled(0));
    EXPECT_EQ(window->size(), QSize(400, 300));
    EXPECT_EQ(window->pos(), before);
    EXPECT_EQ(window->mtFormSizeAndPosition,
              QUrl::fromLocalFile(site + u'/').toString() + QStringLiteral("|Pellisto|16"));
    EXPECT_EQ(window->objBrowser[0]->size(), QSize(400, 284)); // stretched below the bar
}

TEST_F(HostCodeTest, CodeForAnotherBrowserWaitsForThatBrowsersPage) {
    WriteFile(site + QStringLiteral("/index.htm"),
              QStringLiteral("<html><body><script name='BROWSER' index='1' language='VBScript'>\n"
                             "Sub Main()\n mtFormSizeAndPosition = mtFormSizeAndPosition & \"b1\"\nEnd Sub\n"
                             "</script></body></html>"));
    WriteFile(site + QStringLiteral("/plain.htm"), QStringLiteral("<html><body>plain</body></html>"));
    Open();
    ASSERT_TRUE(WaitHandled(0));
    EXPECT_TRUE(window->HostCode[0].isEmpty());
    EXPECT_TRUE(window->HostCode[1].contains(QStringLiteral("Sub Main()")));
    EXPECT_EQ(window->mtFormSizeAndPosition, QString());
    window->objBrowser[1]->setUrl(QUrl(SiteUrl(QStringLiteral("plain.htm"))));
    ASSERT_TRUE(WaitHandled(1));
    EXPECT_EQ(window->mtFormSizeAndPosition, QStringLiteral("b1"));
}

TEST_F(HostCodeTest, ForeignPagesGetNoHostCodeNoBridgeAndNoContextMenu) {
    const QString code = QStringLiteral("Sub Main()\n mtFormSizeAndPosition = \"ran\"\nEnd Sub\n"
                                        "Sub Hit(p)\n mtFormSizeAndPosition = \"hit \" & p\nEnd Sub");
    const QString fields =
        QStringLiteral("<input id='Pellisto_Proc' value='Hit'><input id='Pellisto_Param' value=''>");
    testsupport::HttpTestServer server;
    ASSERT_PART_STARTS(webhosttest::StartHttp(
        server,
        QJsonObject{{QStringLiteral("/station.htm"),
                     QJsonObject{{QStringLiteral("body"), HostPage(2, code, fields)},
                                 {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"),
                                                                          QStringLiteral("text/html")}}}}}}));
    WriteFile(site + QStringLiteral("/index.htm"), QStringLiteral("<html><body>home</body></html>"));
    Open();
    ASSERT_TRUE(WaitHandled(0));
    window->objBrowser[2]->setUrl(server.Url(QStringLiteral("/station.htm")));
    ASSERT_TRUE(WaitHandled(2));
    EXPECT_TRUE(window->HostCode[2].isEmpty());
    EXPECT_EQ(window->mtFormSizeAndPosition, QString());
    RunPageScript(2, QStringLiteral("var p = document.getElementById('Pellisto_Param'); p.value = '7';"
                                    "p.dispatchEvent(new Event('change'));"));
    QTest::qWait(600);
    EXPECT_EQ(window->mtFormSizeAndPosition, QString());
    // A right click opens the window's system menu, never the engine's own.
    EXPECT_EQ(window->objBrowser[2]->contextMenuPolicy(), Qt::CustomContextMenu);
    // Page script cannot see the channel of our own script world.
    EXPECT_EQ(RunPageScript(2, QStringLiteral("typeof qt")).toString(), QStringLiteral("undefined"));
}

TEST_F(HostCodeTest, BridgeRunsTheNamedProcedureOnlyWithHostCode) {
    const QString fields =
        QStringLiteral("<input id='Pellisto_Proc' value=''><input name='Pellisto_Param' value=''>");
    WriteFile(site + QStringLiteral("/index.htm"),
              HostPage(0,
                       QStringLiteral(
                           "Dim g\nSub Main()\n g = \"kept\"\nEnd Sub\n"
                           "Sub Show(p)\n mtFormSizeAndPosition = mtFormSizeAndPosition & \"[\" & p & g & "
                           "\"]\"\nEnd Sub"),
                       fields));
    WriteFile(site + QStringLiteral("/bare.htm"),
              QStringLiteral("<html><body>") + fields + QStringLiteral("</body></html>"));
    Open();
    ASSERT_TRUE(WaitHandled(0));
    // Only setting the value raises no change event: nothing runs.
    RunPageScript(0, QStringLiteral("document.getElementById('Pellisto_Proc').value = 'Show';"
                                    "document.getElementsByName('Pellisto_Param')[0].value = '42';"));
    // A change event as the user's typing raises it.
    RunPageScript(0, QStringLiteral("var p = document.getElementsByName('Pellisto_Param')[0]; p.value = '43';"
                                    "p.dispatchEvent(new Event('change'));"));
    ASSERT_TRUE(
        WaitFor([&] { return window->mtFormSizeAndPosition.endsWith(QStringLiteral("[43]")); }, 5000));
    EXPECT_EQ(window->mtFormSizeAndPosition, QStringLiteral("[43]"));

    // Browser 1 has no host code: its bridge does nothing.
    window->mtFormSizeAndPosition.clear();
    window->objBrowser[1]->setUrl(QUrl(SiteUrl(QStringLiteral("bare.htm"))));
    ASSERT_TRUE(WaitHandled(1));
    RunPageScript(1, QStringLiteral("document.getElementById('Pellisto_Proc').value = 'Show';"
                                    "var p = document.getElementsByName('Pellisto_Param')[0]; p.value = '9';"
                                    "p.dispatchEvent(new Event('change'));"));
    QTest::qWait(600);
    EXPECT_EQ(window->mtFormSizeAndPosition, QString());
}

TEST_F(HostCodeTest, OnLoadRunsFromTheScriptTimer) {
    WriteFile(site + QStringLiteral("/index.htm"),
              HostPage(0, QStringLiteral("Sub Main()\n tmrScript.Enabled = True\nEnd Sub\n"
                                         "Sub OnLoad()\n mlFormState = 7\nEnd Sub")));
    Open();
    ASSERT_TRUE(WaitHandled(0));
    ASSERT_TRUE(WaitFor([&] { return window->mlFormState == 7; }, 5000));
    EXPECT_FALSE(window->tmrScript->Enabled());
}

TEST_F(HostCodeTest, FileIOAndVarFromHostCode) {
    WriteFile(
        site + QStringLiteral("/index.htm"),
        HostPage(0, QStringLiteral("Sub Main()\n Set Var = FileIO()\n Var.CreateFile \"n.txt\"\n"
                                   " Var.WriteLine \"hello\"\n Var.CloseFile\n"
                                   " mtFormSizeAndPosition = Var.OpenFile(\"..\\outside.txt\", 2) & \"|\" & "
                                   "Var.OpenFile(\"n.txt\", 1) & \"|\" & Var.ReadLine\nEnd Sub")));
    Open(HostKind::Quibbet());
    ASSERT_TRUE(WaitHandled(0));
    EXPECT_EQ(window->mtFormSizeAndPosition, QStringLiteral("False|True|hello"));
    EXPECT_TRUE(window->Var.isObject());
}

TEST_F(HostWindowTest, KeysAndSystemMenuSwitchBrowsers) {
    WriteFile(site + QStringLiteral("/index.htm"), QStringLiteral("<html><body>x</body></html>"));
    Open();
    ASSERT_TRUE(WaitHandled(0));
    window->resize(500, 300);
    int key = 49;
    window->Form_KeyDown(key, 2);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(window->objBrowser[1]->geometry(), QRect(0, 0, 500, 300));
    EXPECT_EQ(window->children().indexOf(window->objBrowser[1]) >
                  window->children().indexOf(window->objBrowser[2]),
              true);
    key = 48;
    window->Form_KeyDown(key, 2);
    EXPECT_EQ(window->objBrowser[0]->geometry(), QRect(0, 16, 500, 284));
    key = 49;
    window->Form_KeyDown(key, 0); // without Ctrl nothing happens
    EXPECT_EQ(key, 49);

    QAction *browser2 = nullptr;
    for (QAction *a : window->systemMenu()->actions())
        if (a->text() == QStringLiteral("Browser &2")) browser2 = a;
    ASSERT_NE(browser2, nullptr);
    window->objBrowser[2]->resize(10, 10);
    browser2->trigger();
    EXPECT_EQ(window->objBrowser[2]->geometry(), QRect(0, 0, 500, 300));
    // The last child raised lies on top.
    const QObjectList kids = window->children();
    EXPECT_GT(kids.indexOf(window->objBrowser[2]), kids.indexOf(window->objBrowser[0]));
}

TEST_F(HostWindowTest, SettingsPanelAndProxyOption) {
    WriteFile(site + QStringLiteral("/index.htm"), QStringLiteral("<html><body>x</body></html>"));
    Open();
    window->objBrowser[0]->setProperty("busy", true);
    QTest::mouseClick(window->lblSettings[1], Qt::LeftButton);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_FALSE(window->picSettings->isVisible());
    ASSERT_TRUE(WaitHandled(0));
    QTest::mouseClick(window->lblSettings[1], Qt::LeftButton);
    EXPECT_TRUE(window->picSettings->isVisible());
    EXPECT_TRUE(window->lblSettings[2]->isVisible());
    EXPECT_FALSE(window->lblSettings[1]->isVisible());
    EXPECT_EQ(
        window->chkUseProxy->text(),
        QStringLiteral("Für einige Anbieter Proxy-Server verwenden\nUse proxy server for some providers"));
    window->chkUseProxy->setChecked(true);
    EXPECT_EQ(fw::GetSettingHKCU(QStringLiteral("Flags"), QStringLiteral("UseProxy"), 0).toInt(), 1);
    // A completed page closes the panel.
    window->objBrowser[0]->reload();
    ASSERT_TRUE(WaitHandled(0, 2));
    EXPECT_FALSE(window->picSettings->isVisible());
    EXPECT_TRUE(window->lblSettings[1]->isVisible());
}

// The command bar is a bar of its own: a page in a browser below it never shows through its
// caption, also once the open settings panel has brought the bar to the front.
TEST_F(HostWindowTest, CommandBarHidesThePageBelowIt) {
    WriteFile(site + QStringLiteral("/index.htm"), QStringLiteral("<html><body>x</body></html>"));
    WriteFile(site + QStringLiteral("/red.htm"),
              QStringLiteral("<html><body style='margin:0;background:#ff0000'></body></html>"));
    Open();
    window->show();
    ASSERT_TRUE(WaitHandled(0));
    window->resize(500, 300);
    int key = 50;
    window->Form_KeyDown(key, 2); // browser 2 over the whole client area, in front
    window->objBrowser[2]->setUrl(QUrl(SiteUrl(QStringLiteral("red.htm"))));
    ASSERT_TRUE(WaitHandled(2));
    const auto redAt = [&](QPoint p) {
        const QColor c = window->grab().toImage().pixelColor(p);
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    // The page is drawn: the grab sees it below the bar.
    ASSERT_TRUE(WaitFor([&] { return redAt(QPoint(250, 200)); }, 20000));
    QTest::mouseClick(window->lblSettings[1], Qt::LeftButton);
    ASSERT_TRUE(window->picSettings->isVisible());
    QTest::qWait(300);
    const QRect bar = window->picCommand->geometry();
    for (const QPoint p : {QPoint(2, bar.center().y()), QPoint(bar.width() - 3, bar.center().y()),
                           QPoint(bar.center().x(), 1)})
        EXPECT_FALSE(redAt(p)) << p.x() << "," << p.y();
}

TEST_F(HostWindowTest, PlacementIsReadAtLoadAndWrittenOnlyWhenChanged) {
    WriteFile(site + QStringLiteral("/index.htm"), QStringLiteral("<html><body>x</body></html>"));
    fw::SaveSettingHKCU(QStringLiteral("Form"), QStringLiteral("Pos"), QStringLiteral("1500;1200;9000;9000"));
    Open();
    EXPECT_EQ(window->pos(), QPoint(100, 80));
    EXPECT_EQ(window->frameGeometry().size(), QSize(600, 200));
    EXPECT_EQ(window->mtFormSizeAndPosition, QStringLiteral("1500;1200;9000;9000"));
    window->Unload();
    EXPECT_EQ(fw::GetSettingHKCU(QStringLiteral("Form"), QStringLiteral("Pos"), QString()).toString(),
              QStringLiteral("1500;1200;9000;3000"));
    EXPECT_EQ(fw::GetSettingHKCU(QStringLiteral("Form"), QStringLiteral("State"), -1).toInt(), -1);

    // A stored left of 0 keeps the default place; a maximised close writes State only.
    fw::SaveSettingHKCU(QStringLiteral("Form"), QStringLiteral("Pos"), QStringLiteral("0;1200;9000;3000"));
    handled = {};
    Open();
    EXPECT_NE(window->pos(), QPoint(0, 80));
    window->showMaximized();
    WaitFor([&] { return window->isMaximized(); }, 2000);
    window->Unload();
    EXPECT_EQ(fw::GetSettingHKCU(QStringLiteral("Form"), QStringLiteral("Pos"), QString()).toString(),
              QStringLiteral("0;1200;9000;3000"));
    EXPECT_EQ(fw::GetSettingHKCU(QStringLiteral("Form"), QStringLiteral("State"), -1).toInt(), 2);
}

TEST_F(HostWindowTest, InformationWindowIsBorderlessOnTopWithoutPlayerParts) {
    WriteFile(site + QStringLiteral("/index.htm"), QStringLiteral("<html><body>x</body></html>"));
    Open(HostKind::Quibbet(), site);
    ASSERT_TRUE(WaitHandled(0));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->picCommand, nullptr);
    EXPECT_EQ(window->tmrScript, nullptr);
    EXPECT_EQ(window->objBrowser[0]->pos(), QPoint(0, 0));
    EXPECT_EQ(window->objBrowser[0]->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quibbet"));
    for (QAction *a : window->systemMenu()->actions())
        EXPECT_FALSE(a->text().startsWith(QStringLiteral("Browser")));
}
