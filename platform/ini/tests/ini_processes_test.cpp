#include "platform/ini/ini.h"
#include "platform/ini/tests/ini_fixture.h"

#include <QProcess>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using IniProcesses = IniFixture;

TEST_F(IniProcesses, ConcurrentWritersLoseNoWrite) {
    put("[Keep]\r\nThis=stays\r\n");
    constexpr int kWriters = 4;
    constexpr int kKeys = 60;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QStringLiteral(INI_WRITER_PATH),
                 {path(), u"Shared"_s, u"w%1_"_s.arg(w), QString::number(kKeys)});
        ASSERT_TRUE(p->waitForStarted());
        writers.push_back(std::move(p));
    }
    for (auto &p : writers) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kKeys; ++n)
            EXPECT_EQ(ini::GetInt(path(), u"Shared"_s, u"w%1_%2"_s.arg(w).arg(n), -1), n) << w << ' ' << n;
    EXPECT_EQ(ini::KeyNames(path(), u"Shared"_s).size(), kWriters * kKeys);
    EXPECT_EQ(ini::GetString(path(), u"Keep"_s, u"This"_s, QString()), u"stays"_s);
}

// A writing program on files with line ends of every kind: its key reads back, and every
// key that was there reads as before.
TEST_F(IniProcesses, WriterKeepsEveryLineWhateverItsLineEnd) {
    const QByteArray files[] = {"[s]\nA=1\nB=2\r", "[s]\rA=1\nB=2\r\n", "[s]\rA=1\nB=2",    "[s]\nA=1\r\nB=2",
                                "[s]\rA=1\rB=2",   "[s]\r\nA=1\nB=2\r", "[s]\nA=1\nB=2\r\r"};
    for (const QByteArray &file : files) {
        put(file);
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedChannels);
        writer.start(QStringLiteral(INI_WRITER_PATH), {path(), u"s"_s, u"C"_s, u"2"_s});
        ASSERT_TRUE(writer.waitForFinished(30000));
        const std::string shown = QByteArray(file).replace('\r', "\\r").replace('\n', "\\n").toStdString();
        EXPECT_EQ(writer.exitCode(), 0) << shown;
        EXPECT_EQ(ini::GetInt(path(), u"s"_s, u"A"_s, -1), 1) << shown;
        EXPECT_EQ(ini::GetInt(path(), u"s"_s, u"B"_s, -1), 2) << shown;
        EXPECT_EQ(ini::GetInt(path(), u"s"_s, u"C0"_s, -1), 0) << shown;
        EXPECT_EQ(ini::GetInt(path(), u"s"_s, u"C1"_s, -1), 1) << shown;
        // Without the two new lines, the file is what it was: no line joined, split or changed.
        QByteArray rest = bytes();
        for (const QByteArray line : {QByteArray("C0=0"), QByteArray("C1=1")}) {
            const qsizetype at = rest.indexOf(line);
            ASSERT_GE(at, 0) << shown;
            qsizetype end = at + line.size();
            end += rest.mid(end, 2) == "\r\n" ? 2 : 1;
            rest.remove(at, end - at);
        }
        // A last line without its end got one, so that the new lines follow it.
        if (!file.endsWith('\n') && !file.endsWith('\r'))
            while (rest.endsWith('\n') || rest.endsWith('\r')) rest.chop(1);
        EXPECT_EQ(rest, file) << shown;
    }
}

} // namespace
