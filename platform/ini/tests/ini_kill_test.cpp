#include "platform/ini/ini.h"
#include "platform/ini/tests/ini_fixture.h"
#include "tests/support/kill_midway.h"

#include <QDir>
#include <random>

using namespace Qt::StringLiterals;

namespace {

using IniKill = IniFixture;

QStringList leftovers(const QString &folder) {
    return QDir(folder).entryList({u".test.ini.tmp-*"_s}, QDir::Files | QDir::Hidden);
}

// Writers killed at random moments never tear the file nor lose a completed write, and their
// temporary copies go with the next normal write.
TEST_F(IniKill, KilledWritersLoseNothingAndLeaveNoCopies) {
    QByteArray big = "[Bulk]\r\n";
    for (int i = 0; i < 4000; ++i) big += "Line" + QByteArray::number(i) + "=some value to make the file large\r\n";
    put(big);
    std::mt19937 random(20261215);
    for (int trial = 0; trial < 40; ++trial) {
        const QString prefix = u"t%1_"_s.arg(trial);
        const int done = KillMidway(QStringLiteral(INI_WRITER_PATH),
                                    {path(), u"Killed"_s, prefix, u"100000"_s, u"report"_s},
                                    std::chrono::microseconds(2000 + random() % 30000));
        ASSERT_GE(done, -1);
        for (int n = 0; n <= done; ++n)
            ASSERT_EQ(ini::GetInt(path(), u"Killed"_s, prefix + QString::number(n), -1), n) << trial << ' ' << n;
    }
    EXPECT_EQ(ini::GetString(path(), u"Bulk"_s, u"Line3999"_s, QString()), u"some value to make the file large"_s);
    ASSERT_TRUE(ini::WriteString(path(), u"After"_s, u"Key"_s, u"1"_s));
    EXPECT_EQ(leftovers(folder()), QStringList());
}

// A copy whose writer still runs is another process's write in progress: it stays.
TEST_F(IniKill, LiveWritersCopyStays) {
    put("[A]\r\nx=1\r\n");
    const QString live = folder() + u"/.test.ini.tmp-%1-0123456789abcdef"_s.arg(::getppid());
    const QString dead = folder() + u"/.test.ini.tmp-999999999-0123456789abcdef"_s;
    const QString other = folder() + u"/.test.ini.tmp-999999999-notours"_s;
    for (const QString &f : {live, dead, other}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(ini::WriteString(path(), u"A"_s, u"x"_s, u"2"_s));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QFile::exists(other));
}

} // namespace
