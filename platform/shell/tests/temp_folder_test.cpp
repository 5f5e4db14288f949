// The user's own temporary folder and the checks a recording folder passes before use.
#include "platform/shell/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or unsets variables for one test; the old values come back after it.
class Variables {
public:
    ~Variables() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->wasSet ? qputenv(it->name, it->value) : qunsetenv(it->name);
    }
    void set(const char *name, const QString &value) {
        remember(name);
        qputenv(name, QFile::encodeName(value));
    }
    void unset(const char *name) {
        remember(name);
        qunsetenv(name);
    }

private:
    struct Saved {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    void remember(const char *name) {
        saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    }
    std::vector<Saved> saved_;
};

mode_t ModeOf(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

struct TempCase {
    const char *what;
    bool tmpdir, cache;
    const char *expected; // below the test folder
};

class UserTemp : public ::testing::TestWithParam<TempCase> {};

INSTANTIATE_TEST_SUITE_P(Sources, UserTemp,
                         ::testing::Values(TempCase{"tmpdir_when_set", true, true, "tmp"},
                                           TempCase{"cache_folder", false, true, "cache/Sonvale"},
                                           TempCase{"home_cache_without_xdg", false, false,
                                                    "home/.cache/Sonvale"}),
                         [](const auto &p) { return std::string(p.param.what); });

TEST_P(UserTemp, IsTheUsersOwnAndMadePrivate) {
    const TempCase c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("home"))));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("tmp"))));
    Variables v;
    v.set("HOME", root.filePath(QStringLiteral("home")));
    c.tmpdir ? v.set("TMPDIR", root.filePath(QStringLiteral("tmp"))) : v.unset("TMPDIR");
    c.cache ? v.set("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache"))) : v.unset("XDG_CACHE_HOME");
    const QString folder = shell::UserTempFolder();
    EXPECT_EQ(folder, root.filePath(QLatin1String(c.expected)));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    if (!c.tmpdir) {
        EXPECT_EQ(ModeOf(folder), mode_t(0700));
    }
    // The recording folder inside it.
    EXPECT_EQ(shell::PrivateFolderProblem(folder + QStringLiteral("/sonvale")), QString());
    EXPECT_EQ(ModeOf(folder + QStringLiteral("/sonvale")), mode_t(0700));
}

TEST(PrivateFolder, FoldersOthersMayUseAreRefused) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto make = [&](const char *name, mode_t mode) {
        const QString path = root.filePath(QLatin1String(name));
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    };
    EXPECT_EQ(shell::PrivateFolderProblem(make("own", 0700)), QString());
    // Only the user may write there: not its group either.
    EXPECT_EQ(shell::PrivateFolderProblem(make("group", 0770)), QStringLiteral("its group may write to it"));
    EXPECT_EQ(shell::PrivateFolderProblem(make("readers", 0755)), QString());
    EXPECT_EQ(shell::PrivateFolderProblem(make("open", 0777)), QStringLiteral("other users may write to it"));
    const QString file = root.filePath(QStringLiteral("file"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(shell::PrivateFolderProblem(file), QStringLiteral("it is not a folder"));
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("own")), link));
    EXPECT_EQ(shell::PrivateFolderProblem(link), QStringLiteral("it is not a folder"));
    if (::geteuid() == 0) {
        const QString other = make("other", 0700);
        ASSERT_EQ(::chown(QFile::encodeName(other).constData(), 65534, 65534), 0);
        EXPECT_EQ(shell::PrivateFolderProblem(other), QStringLiteral("it belongs to another user"));
    }
}

} // namespace
