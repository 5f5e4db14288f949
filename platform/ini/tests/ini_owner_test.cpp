// Run as root (the restart with administrator rights), writes into a user's folder leave the
// user's files the user's: a replaced file keeps its owner, a new one takes the folder's.
#include "platform/ini/ini.h"
#include "platform/ini/tests/ini_fixture.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

uid_t ownerOf(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

class IniOwner : public IniFixture {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only the superuser writes into another user's folder";
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no user nobody";
        user_ = nobody->pw_uid;
        group_ = nobody->pw_gid;
    }
    void giveToUser(const QString &path) const {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user_, group_), 0) << path.toStdString();
    }
    uid_t user_ = 0;
    gid_t group_ = 0;
};

TEST_F(IniOwner, AFileOfTheUsersFolderStaysTheUsersWhetherReplacedOrMade) {
    giveToUser(folder());
    put("[S]\r\nA=1\r\n");
    giveToUser(path());
    ASSERT_TRUE(ini::WriteString(path(), u"S"_s, u"A"_s, u"2"_s));
    EXPECT_EQ(bytes(), "[S]\r\nA=2\r\n");
    EXPECT_EQ(ownerOf(path()), user_) << "the replaced file";
    EXPECT_EQ(ownerOf(path() + u".lock"_s), user_) << "the writers' lock";

    const QString made = folder() + u"/new.ini"_s;
    ASSERT_TRUE(ini::WriteString(made, u"S"_s, u"A"_s, u"1"_s));
    EXPECT_EQ(ownerOf(made), user_) << "a new file in the user's folder";
}

TEST_F(IniOwner, ARootFolderKeepsWhatRootMakesThere) {
    ASSERT_TRUE(ini::WriteString(path(), u"S"_s, u"A"_s, u"1"_s));
    EXPECT_EQ(ownerOf(path()), 0u);
}

} // namespace
