#include "platform/shell/folders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Points HOME and the XDG folders into a temporary tree for one test.
class ShellFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("cfg/"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
        QDir().mkpath(path(QStringLiteral("home")));
        QDir().mkpath(path(QStringLiteral("cfg")));
    }
    void TearDown() override {
        for (const auto &s : saved_) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    QString path(const QString &rel) const { return tmp_.path() + QLatin1Char('/') + rel; }

    QTemporaryDir tmp_;
    struct Saved {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};

TEST_F(ShellFolders, MapsIdsToXdgFoldersWithoutTrailingSlash) {
    const struct {
        int csidl;
        QString expected;
    } cases[] = {
        {shell::CSIDL_APPDATA, path(QStringLiteral("cfg"))},
        {shell::CSIDL_COMMON_APPDATA, path(QStringLiteral("data"))},
        {shell::CSIDL_MYMUSIC, path(QStringLiteral("home/Music"))},
        {shell::CSIDL_PERSONAL, path(QStringLiteral("home/Documents"))},
        {shell::CSIDL_MYPICTURES, path(QStringLiteral("home/Pictures"))},
        {shell::CSIDL_MYVIDEO, path(QStringLiteral("home/Videos"))},
        {shell::CSIDL_DESKTOP, path(QStringLiteral("home/Desktop"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.csidl);
        EXPECT_EQ(shell::SpecialFolderPath(c.csidl | shell::CSIDL_FLAG_CREATE), c.expected);
        EXPECT_TRUE(QFileInfo(c.expected).isDir());
    }
}

TEST_F(ShellFolders, FollowsUserDirsFile) {
    QFile f(path(QStringLiteral("cfg/user-dirs.dirs")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    f.close();
    EXPECT_EQ(shell::SpecialFolderPath(shell::CSIDL_MYMUSIC | shell::CSIDL_FLAG_CREATE |
                                       shell::CSIDL_FLAG_DONT_VERIFY),
              path(QStringLiteral("home/Tunes")));
}

TEST_F(ShellFolders, VerifyWithoutCreateGivesEmptyForMissingFolder) {
    EXPECT_EQ(shell::SpecialFolderPath(shell::CSIDL_MYMUSIC), QString());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("home/Music"))));
    EXPECT_EQ(shell::SpecialFolderPath(shell::CSIDL_MYMUSIC | shell::CSIDL_FLAG_DONT_VERIFY),
              path(QStringLiteral("home/Music")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("home/Music"))));
}

TEST_F(ShellFolders, UnknownIdGivesEmptyText) {
    EXPECT_EQ(shell::SpecialFolderPath(7 | shell::CSIDL_FLAG_CREATE), QString());
}

TEST(ShellProgram, FolderAndNameOfRunningExecutable) {
    EXPECT_EQ(shell::ProgramFolder(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(shell::ProgramName(), QStringLiteral("platform_shell_tests"));
}

TEST(ShellVersionInfo, DefaultsToBuildVersionAndCanBeReplaced) {
    const shell::VersionInfo before = shell::GetVersionInfo();
    EXPECT_EQ(before.companyName, QStringLiteral("Quenlor"));
    EXPECT_EQ(before.productName, QStringLiteral("Sonvale"));
    EXPECT_EQ(before.major, SONVALE_VERSION_MAJOR);
    EXPECT_EQ(before.minor, SONVALE_VERSION_MINOR);
    EXPECT_EQ(before.revision, SONVALE_VERSION_PATCH);

    shell::SetVersionInfo(shell::BuildVersionInfo(QStringLiteral("Pellisto")));
    EXPECT_EQ(shell::GetVersionInfo().productName, QStringLiteral("Pellisto"));
    EXPECT_EQ(shell::GetVersionInfo().companyName, QStringLiteral("Quenlor"));
    shell::SetVersionInfo(before);
}

} // namespace
