#include "framework/hardcore_tools.h"

#include "base/clock.h"
#include "platform/registry/registry.h"
#include "platform/shell/folders.h"
#include "temp_env.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocale>

namespace {

// Counts the wall-clock readings.
class CountingClock : public base::FakeClock {
public:
    using base::FakeClock::FakeClock;
    QDateTime now() const override {
        ++readings;
        return base::FakeClock::now();
    }
    mutable int readings = 0;
};

class ExpandPlaceholders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.isValid());
        savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override { QLocale::setDefault(savedLocale); }
    QString path(const char *rel) const { return env.path(QString::fromLatin1(rel)); }
    static QString expand(const char *text) { return fw::ExpandPlaceholders(QString::fromUtf8(text)); }
    static void setEnvironmentTemp(reg::Type type, const QString &value) {
        reg::Value v;
        v.type = type;
        v.text = value;
        ASSERT_TRUE(
            reg::SetValue(reg::Hive::CurrentUser, QStringLiteral("Environment"), QStringLiteral("Temp"), v));
    }

    fwtest::TempEnv env;
    CountingClock clock{QDateTime(QDate(2024, 1, 31), QTime(9, 5, 7))};
    base::ScopedClock scoped{clock};
    QLocale savedLocale;
};

TEST_F(ExpandPlaceholders, BlanksOnlyGiveEmptyText) {
    EXPECT_EQ(expand(""), QString());
    EXPECT_EQ(expand("    "), QString());
    EXPECT_EQ(expand("  a b  "), QStringLiteral("a b"));
}

TEST_F(ExpandPlaceholders, FoldersAndDateAndTime) {
    const struct {
        const char *in;
        QString expected;
    } cases[] = {
        {"%AppData%/Sonvale", path("config/Sonvale")},
        {"%APPDATA%/Sonvale", path("config/Sonvale")},
        {"%MyMusic%/Radio", path("home/Music/Radio")},
        {"%mymusic%", path("home/Music")},
        {"%MyDocuments%", path("home/Documents")},
        {"%MyPictures%", path("home/Pictures")},
        {"%MyVideo%", path("home/Videos")},
        {"%appdir%", shell::ProgramFolder()},
        {"%AppDir%//Logs", shell::ProgramFolder() + QStringLiteral("/Logs")},
        {"//server/share/music", QStringLiteral("//server/share/music")},
        {"a///b////c", QStringLiteral("a//b//c")},
        {"%Year%%Month%%Day%", QStringLiteral("20240131")},
        {"%Year2%", QStringLiteral("24")},
        {"%Hour%-%Min%-%Sec%", QStringLiteral("09-05-07")},
        {"%Date%", QStringLiteral("31/01/2024")},
        {"%Time%", QStringLiteral("09:05:07")},
        {"%Now%", QStringLiteral("31/01/2024 09:05:07")},
        {"Line1%LF%Line2%lf%", QStringLiteral("Line1\r\nLine2\r\n")},
        {"%UserProfileName%", QStringLiteral("home")},
        {"%Foo%", QStringLiteral("%Foo%")},
        {"100%", QStringLiteral("100%")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(expand(c.in), c.expected);
    }
}

TEST_F(ExpandPlaceholders, ShellFoldersAreCreatedOnlyWhenUsed) {
    expand("%AppData%");
    EXPECT_FALSE(QFileInfo::exists(path("home/Music")));
    expand("%MyMusic%");
    EXPECT_TRUE(QFileInfo(path("home/Music")).isDir());
}

TEST_F(ExpandPlaceholders, NowAtMidnightIsTheDateAlone) {
    clock.setNow(QDateTime(QDate(2024, 2, 1), QTime(0, 0, 0)));
    EXPECT_EQ(expand("%Now%"), QStringLiteral("01/02/2024"));
}

TEST_F(ExpandPlaceholders, ClockIsReadOncePerCall) {
    EXPECT_EQ(expand("%Now%|%Date%|%Time%|%Sec%"),
              QStringLiteral("31/01/2024 09:05:07|31/01/2024|09:05:07|07"));
    EXPECT_EQ(clock.readings, 1);
}

TEST_F(ExpandPlaceholders, TempFromRegistryKeepsItsReferencesForTheEnvironmentStep) {
    setEnvironmentTemp(reg::Type::ExpandSz, QStringLiteral("%USERPROFILE%/Local Settings/Temp"));
    EXPECT_EQ(expand("%temp%/x"), path("home/Local Settings/Temp/x"));
}

TEST_F(ExpandPlaceholders, LaterPlaceholderMatchesTextInsertedEarlier) {
    setEnvironmentTemp(reg::Type::Sz, QStringLiteral("%AppData%/t"));
    EXPECT_EQ(expand("%Temp%"), path("config/t"));
}

TEST_F(ExpandPlaceholders, TempWithoutRegistryValueIsTheUsersOwnFolder) {
    env.setVariable("TEMP", "/var/tmp");
    env.setVariable("TMP", "/var/tmp");
    EXPECT_EQ(expand("%Temp%/x"), path("tmp/x"));
    EXPECT_EQ(expand("%TMP%"), path("tmp"));
    env.unsetVariable("TMPDIR");
    env.setVariable("XDG_CACHE_HOME", QFile::encodeName(path("cache")));
    EXPECT_EQ(expand("%Temp%"), path("cache/Sonvale"));
    EXPECT_TRUE(QFileInfo(path("cache/Sonvale")).isDir());
}

TEST_F(ExpandPlaceholders, EnvironmentReferences) {
    env.setVariable("Foo", "bar");
    env.unsetVariable("Unknown_Name");
    const struct {
        const char *in;
        QString expected;
    } cases[] = {
        {"%Foo%", QStringLiteral("bar")},
        {"%FOO%", QStringLiteral("bar")},
        {"%path%", qEnvironmentVariable("PATH")},
        {"%Unknown_Name%/a", QStringLiteral("%Unknown_Name%/a")},
        // The closing "%" of an unknown name may open the next reference.
        {"%Unknown_Name%Foo%", QStringLiteral("%Unknown_Namebar")},
        {"%Unknown_Name%%Foo%", QStringLiteral("%Unknown_Name%bar")},
        {"%%", QStringLiteral("%%")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(expand(c.in), c.expected);
    }
}

TEST_F(ExpandPlaceholders, UserProfileNameIsCutBeforeTheLastDot) {
    env.setVariable("HOME", QFile::encodeName(path("John.DOMAIN")));
    EXPECT_EQ(expand("%UserProfileName%"), QStringLiteral("John"));
}

} // namespace
