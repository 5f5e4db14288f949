// Which pages may drive the program: the local help folder and the online help site only.
#include "framework/help/help_origin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using fw::help::IsTrustedHelpPage;

namespace {

void Touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
}

} // namespace

TEST(HelpOrigin, LocalPagesMustLieInsideTheHelpFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const QString help = root + QStringLiteral("/Help/english/");
    Touch(help + QStringLiteral("wizard.htm"));
    Touch(help + QStringLiteral("sub/page.htm"));
    Touch(root + QStringLiteral("/Help/english2/wizard.htm"));
    Touch(root + QStringLiteral("/outside.htm"));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/outside.htm"), help + QStringLiteral("link.htm")));

    struct Case {
        QString url;
        bool trusted;
    };
    const Case cases[] = {
        {QUrl::fromLocalFile(help + QStringLiteral("wizard.htm")).toString(), true},
        {QUrl::fromLocalFile(help + QStringLiteral("sub/page.htm")).toString(), true},
        {QUrl::fromLocalFile(help + QStringLiteral("wizard.htm")).toString() + QStringLiteral("?url=x#part"),
         true},
        // a link inside that points out of the folder
        {QUrl::fromLocalFile(help + QStringLiteral("link.htm")).toString(), false},
        // ".." out of the folder, and the same file reached through ".." but staying inside
        {QStringLiteral("file://") + help + QStringLiteral("../../outside.htm"), false},
        {QStringLiteral("file://") + help + QStringLiteral("sub/../wizard.htm"), true},
        // a sibling folder whose name starts like the help folder's
        {QUrl::fromLocalFile(root + QStringLiteral("/Help/english2/wizard.htm")).toString(), false},
        {QUrl::fromLocalFile(root + QStringLiteral("/outside.htm")).toString(), false},
        // missing files and files on another host
        {QUrl::fromLocalFile(help + QStringLiteral("missing.htm")).toString(), false},
        {QStringLiteral("file://otherhost") + help + QStringLiteral("wizard.htm"), false},
        {QStringLiteral("about:blank"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsTrustedHelpPage(QUrl(c.url), help, QString()), c.trusted) << c.url.toStdString();
    // The help folder given without its trailing "/" is the same folder.
    EXPECT_TRUE(IsTrustedHelpPage(QUrl::fromLocalFile(help + QStringLiteral("wizard.htm")),
                                  root + QStringLiteral("/Help/english"), QString()));
}

TEST(HelpOrigin, OnlinePagesMustComeOverHttpsFromTheConfiguredSite) {
    const QString base = QStringLiteral("https://www.quenlor.example/sonvale/help/english/");
    struct Case {
        const char *url;
        bool trusted;
    };
    const Case cases[] = {
        {"https://www.quenlor.example/sonvale/help/english/wizard.htm", true},
        {"https://WWW.QUENLOR.EXAMPLE/sonvale/help/english/wizard.htm?x=1#top", true},
        {"https://www.quenlor.example:443/sonvale/help/english/start.htm?url=wizard.htm", true},
        {"https://www.quenlor.example/sonvale/help/english/deep/page.htm", true},
        {"http://www.quenlor.example/sonvale/help/english/wizard.htm", false},
        {"https://www.quenlor.example:8443/sonvale/help/english/wizard.htm", false},
        {"https://evil.example/sonvale/help/english/wizard.htm", false},
        {"https://www.quenlor.example.evil.example/sonvale/help/english/wizard.htm", false},
        {"https://www.quenlor.example/sonvale/help/english2/wizard.htm", false},
        {"https://www.quenlor.example/sonvale/help/deutsch/wizard.htm", false},
        {"https://www.quenlor.example/sonvale/help/english/../../upload/x.htm", false},
        {"https://www.quenlor.example/sonvale/help/english/%2e%2e/%2e%2e/upload/x.htm", false},
        {"https://user:pw@www.quenlor.example/sonvale/help/english/wizard.htm", false},
        {"file:///sonvale/help/english/wizard.htm", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsTrustedHelpPage(QUrl(QString::fromLatin1(c.url)), QString(), base), c.trusted) << c.url;

    // A site configured without https binds nothing, not even its own pages.
    const QString plain = QStringLiteral("http://www.quenlor.example/sonvale/help/english/");
    EXPECT_FALSE(IsTrustedHelpPage(
        QUrl(QStringLiteral("http://www.quenlor.example/sonvale/help/english/a.htm")), QString(), plain));
    EXPECT_FALSE(IsTrustedHelpPage(
        QUrl(QStringLiteral("https://www.quenlor.example/sonvale/help/english/a.htm")), QString(), plain));
    EXPECT_FALSE(
        IsTrustedHelpPage(QUrl(QStringLiteral("https://www.quenlor.example/a.htm")), QString(), QString()));
}

TEST(HelpOrigin, TheHelpWindowLoadsNoLocalFileOutsideTheFolderAndFramesNoOtherPageOfTheSite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString help = dir.path() + QStringLiteral("/Help/english/");
    Touch(help + QStringLiteral("wizard.htm"));
    Touch(dir.path() + QStringLiteral("/outside.htm"));
    const QString online = QStringLiteral("https://help.example.org/sonvale/");
    const struct {
        QString url;
        bool subFrame, allowed;
    } cases[] = {
        {QUrl::fromLocalFile(help + QStringLiteral("wizard.htm")).toString(), false, true},
        {QUrl::fromLocalFile(help + QStringLiteral("wizard.htm")).toString(), true, true},
        {QUrl::fromLocalFile(dir.path() + QStringLiteral("/outside.htm")).toString(), false, false},
        {QUrl::fromLocalFile(dir.path() + QStringLiteral("/outside.htm")).toString(), true, false},
        {QStringLiteral("file:///etc/passwd"), true, false},
        // the site's pages, and its other pages as the page itself but never in a frame
        {online + QStringLiteral("wizard.htm"), true, true},
        {QStringLiteral("https://help.example.org/forum/x.htm"), false, true},
        {QStringLiteral("https://help.example.org/forum/x.htm"), true, false},
        {QStringLiteral("https://HELP.example.org/forum/x.htm"), true, false},
        // other origins cannot reach the help page's document
        {QStringLiteral("https://help.example.org:8443/forum/x.htm"), true, true},
        {QStringLiteral("http://help.example.org/forum/x.htm"), true, true},
        {QStringLiteral("https://radio.example.com/"), true, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fw::help::HelpWindowMayLoad(QUrl(c.url), c.subFrame, help, online), c.allowed)
            << c.url.toStdString() << (c.subFrame ? " (frame)" : "");
}
