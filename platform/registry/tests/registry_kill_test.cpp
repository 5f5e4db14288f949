#include "platform/registry/registry.h"
#include "platform/registry/tests/registry_fixture.h"
#include "tests/support/kill_midway.h"

#include <QDir>
#include <random>

using namespace Qt::StringLiterals;

namespace {

using RegistryKill = RegistryFixture;

// Writers killed at random moments never tear the hive nor lose a completed write, and their
// temporary copies go with the next normal write.
TEST_F(RegistryKill, KilledWritersLoseNothingAndLeaveNoCopies) {
    const QString bulk = u"Software\\Quenlor\\Bulk"_s;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(reg::SetValue(reg::Hive::CurrentUser, bulk, u"v%1"_s.arg(i),
                                  reg::SzValue(u"some value to make the hive large %1"_s.arg(i))));
    const QString key = u"Software\\Quenlor\\Killed"_s;
    std::mt19937 random(20261215);
    for (int trial = 0; trial < 40; ++trial) {
        const QString prefix = u"t%1_"_s.arg(trial);
        const int done = KillMidway(QStringLiteral(REGISTRY_WRITER_PATH), {key, prefix, u"100000"_s, u"report"_s},
                                    std::chrono::microseconds(2000 + random() % 30000));
        ASSERT_GE(done, -1);
        for (int n = 0; n <= done; ++n) {
            const std::optional<reg::Value> v = reg::QueryValue(reg::Hive::CurrentUser, key, prefix + QString::number(n));
            ASSERT_TRUE(v.has_value()) << trial << ' ' << n;
            ASSERT_EQ(*v, reg::DwordValue(n));
        }
    }
    EXPECT_EQ(reg::ValueNames(reg::Hive::CurrentUser, bulk).size(), 300);
    ASSERT_TRUE(reg::SetValue(reg::Hive::CurrentUser, key, u"After"_s, reg::DwordValue(1)));
    EXPECT_EQ(QDir(folder()).entryList({u".HKCU.reg.tmp-*"_s}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(QDir(folder()).entryList({u"*.corrupt-*"_s}, QDir::Files).isEmpty());
}

} // namespace
