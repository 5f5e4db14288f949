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

} // namespace
