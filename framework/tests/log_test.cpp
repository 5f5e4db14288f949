#include "framework/log.h"

#include "base/clock.h"
#include "framework/app_globals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

class DailyLog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        saved = fw::app();
        fw::app().Paths[fw::LogFilePath] = dir.path();
        fw::app().LogToFile = true;
        savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    void TearDown() override {
        fw::app() = saved;
        QLocale::setDefault(savedLocale);
    }
    QByteArray read(const char *name) const {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    fw::AppGlobals saved;
    QLocale savedLocale;
    base::FakeClock clock{QDateTime(QDate(2024, 1, 31), QTime(14, 5, 9))};
    base::ScopedClock scoped{clock};
};

TEST_F(DailyLog, LevelWordAfterTimeAndTab) {
    fw::WriteLog({QStringLiteral("START")});
    EXPECT_EQ(read("20240131.log"), QByteArray("14:05:09\tSTART\r\n"));
}

TEST_F(DailyLog, FieldsJoinedByTabsAndAppended) {
    fw::WriteLog({QStringLiteral("INFO"), 42, true, QStringLiteral("\u00e9")});
    fw::WriteLog({QStringLiteral("END ")});
    EXPECT_EQ(read("20240131.log"), QByteArray("14:05:09\tINFO\t42\tTrue\t\xc3\xa9\r\n14:05:09\tEND \r\n"));
}

TEST_F(DailyLog, LineBreaksAreFoldedIntoTabs) {
    const struct {
        QString field;
        QByteArray logged;
    } cases[] = {
        {QStringLiteral("a\r\nb"), "a\tb"},     {QStringLiteral("a\n\nb"), "a\tb"},
        {QStringLiteral("a\n\n\nb"), "a\t\tb"}, {QStringLiteral("a\n\n\n\nb"), "a\t\tb"},
        {QStringLiteral("a\rb"), "ab"},         {QStringLiteral("a\r\n\r\nb"), "a\tb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.logged.toStdString());
        QFile::remove(dir.filePath(QStringLiteral("20240131.log")));
        fw::WriteLog({QStringLiteral("INFO"), c.field});
        EXPECT_EQ(read("20240131.log"), QByteArray("14:05:09\tINFO\t") + c.logged + "\r\n");
    }
}

TEST_F(DailyLog, NothingWrittenWhenSwitchedOff) {
    fw::app().LogToFile = false;
    fw::WriteLog({QStringLiteral("ERROR"), QStringLiteral("x")});
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(DailyLog, LinesAfterMidnightGoToTheNextDaysFile) {
    clock.setNow(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)));
    fw::WriteLog({QStringLiteral("INFO"), QStringLiteral("late")});
    clock.advanceMs(2000);
    fw::WriteLog({QStringLiteral("INFO"), QStringLiteral("early")});
    EXPECT_EQ(read("20240131.log"), QByteArray("23:59:59\tINFO\tlate\r\n"));
    EXPECT_EQ(read("20240201.log"), QByteArray("00:00:01\tINFO\tearly\r\n"));
}

TEST_F(DailyLog, MissingFolderLosesTheLineSilently) {
    fw::app().Paths[fw::LogFilePath] = dir.filePath(QStringLiteral("missing"));
    fw::WriteLog({QStringLiteral("INFO")});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST_F(DailyLog, ConcurrentWritersNeverInterleaveLines) {
    const QByteArray body(300, 'x');
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < 100; ++i)
                fw::WriteLog({QStringLiteral("W%1").arg(w), QString::fromLatin1(body)});
        });
    }
    for (auto &t : writers) t.join();
    const QList<QByteArray> lines = read("20240131.log").split('\n');
    ASSERT_EQ(lines.size(), 401); // the last piece after the final LF is empty
    for (int i = 0; i < 400; ++i) {
        const QByteArray &l = lines[i];
        ASSERT_TRUE(l.startsWith("14:05:09\tW") && l.endsWith("\t" + body + "\r")) << i;
    }
}

TEST(ShellErrorText, KnownAndUnknownCodes) {
    const struct {
        int code;
        QString text;
    } cases[] = {
        {2, QStringLiteral("File not found (2)")},
        {0, QStringLiteral("Out of memory or not enough resources (0)")},
        {26, QStringLiteral("Sharing violation occured (26)")},
        {32, QStringLiteral("DDL not found (32)")},
        {4, QStringLiteral(" (4)")},
        {-1, QStringLiteral(" (-1)")},
    };
    for (const auto &c : cases) EXPECT_EQ(fw::GetShellErrorText(c.code), c.text);
}

} // namespace
