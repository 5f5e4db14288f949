#include "platform/registry/registry.h"
#include "platform/registry/tests/registry_fixture.h"

#include <QProcess>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using RegistryProcesses = RegistryFixture;

TEST_F(RegistryProcesses, ConcurrentWritersLoseNoWrite) {
    const QString key = u"Software\\Quenlor\\Shared"_s;
    ASSERT_TRUE(
        reg::SetValue(reg::Hive::CurrentUser, u"Software\\Keep"_s, u"This"_s, reg::SzValue(u"stays"_s)));
    constexpr int kWriters = 4;
    constexpr int kValues = 60;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto p = std::make_unique<QProcess>(); // inherits SONVALE_REGISTRY_DIR
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QStringLiteral(REGISTRY_WRITER_PATH), {key, u"w%1_"_s.arg(w), QString::number(kValues)});
        ASSERT_TRUE(p->waitForStarted());
        writers.push_back(std::move(p));
    }
    // This process reads the key while the others write it.
    qsizetype seen = 0;
    while (std::any_of(writers.begin(), writers.end(),
                       [](auto &p) { return p->state() != QProcess::NotRunning; })) {
        const qsizetype now = reg::ValueNames(reg::Hive::CurrentUser, key).size();
        EXPECT_GE(now, seen);
        seen = now;
        for (auto &p : writers) p->waitForFinished(5);
    }
    for (auto &p : writers) {
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kValues; ++n)
            EXPECT_EQ(reg::QueryValue(reg::Hive::CurrentUser, key, u"w%1_%2"_s.arg(w).arg(n)),
                      reg::DwordValue(n))
                << w << ' ' << n;
    EXPECT_EQ(reg::ValueNames(reg::Hive::CurrentUser, key).size(), kWriters * kValues);
    EXPECT_EQ(reg::QueryValue(reg::Hive::CurrentUser, u"Software\\Keep"_s, u"This"_s),
              reg::SzValue(u"stays"_s));
}

} // namespace
