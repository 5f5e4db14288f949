// Page lists and the choice of the local help folder.
#include "framework/help/nav_pages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace fw::help;

TEST(NavPages, LocalListJoinsItsSectionsInFileOrder) {
    QTemporaryDir dir;
    const QString nav = dir.filePath(QStringLiteral("Sonvale.nav"));
    QFile f(nav);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Assistant]\r\nwizard = wizard.htm\r\ndevice=wiz_device.htm\r\n=nameless.htm\r\n"
            "[Manual]\r\nindex=index.htm\r\nrecording=recording.htm\r\n");
    f.close();
    const NavList want = {{QStringLiteral("wizard"), QStringLiteral("wizard.htm")},
                          {QStringLiteral("device"), QStringLiteral("wiz_device.htm")},
                          {QStringLiteral("index"), QStringLiteral("index.htm")},
                          {QStringLiteral("recording"), QStringLiteral("recording.htm")}};
    EXPECT_EQ(ReadLocalPages(nav), want);
    EXPECT_TRUE(ReadLocalPages(dir.filePath(QStringLiteral("missing.nav"))).isEmpty());
    EXPECT_EQ(FindNavEntryByName(want, QStringLiteral("DEVICE")), 2);
    EXPECT_EQ(FindNavEntryByUrl(want, QStringLiteral("Recording.htm")), 4);
    EXPECT_EQ(FindNavEntryByUrl(want, QStringLiteral("other.htm")), 0);
}

TEST(NavPages, OnlineListTakesLinesWithExactlyOneEqualsSign) {
    const NavList pages = ParseOnlinePages(
        QStringLiteral("page=intro.htm\r\na=b=c\r\n\r\nno equals\r\n wizard = wizard.htm\r\n"));
    const NavList want = {{QStringLiteral("page"), QStringLiteral("intro.htm")},
                          {QStringLiteral(" wizard "), QStringLiteral(" wizard.htm")}};
    EXPECT_EQ(pages, want);
}

TEST(NavPages, HelpFolderIsTheFirstThatExists) {
    QTemporaryDir dir;
    const QString p = dir.path();
    EXPECT_EQ(ChooseHelpFolder(p, 2, QStringLiteral("english")), p + u'/');
    QDir().mkpath(p + QStringLiteral("/Help/english"));
    EXPECT_EQ(ChooseHelpFolder(p, 2, QStringLiteral("english")), p + QStringLiteral("/Help/english/"));
    QDir().mkpath(p + QStringLiteral("/HTML/english"));
    EXPECT_EQ(ChooseHelpFolder(p, 2, QStringLiteral("english")), p + QStringLiteral("/HTML/english/"));
    QDir().mkpath(p + QStringLiteral("/Help2/english"));
    EXPECT_EQ(ChooseHelpFolder(p, 2, QStringLiteral("english")), p + QStringLiteral("/Help2/english/"));
    QDir().mkpath(p + QStringLiteral("/HTML2/english"));
    EXPECT_EQ(ChooseHelpFolder(p, 2, QStringLiteral("english")), p + QStringLiteral("/HTML2/english/"));
    EXPECT_EQ(ChooseHelpFolder(p, 3, QStringLiteral("deutsch")), p + u'/');
}
