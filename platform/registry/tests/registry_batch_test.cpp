#include "platform/registry/registry.h"
#include "platform/registry/tests/registry_fixture.h"

using namespace Qt::StringLiterals;
using reg::Hive;

namespace {

const QString kBatchKey = u"Software\\Player\\Data"_s;

using RegistryBatch = RegistryFixture;

TEST_F(RegistryBatch, ReplacesAKeyInOneWrite) {
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kBatchKey + u"\\Old"_s, u"Stale"_s, reg::SzValue(u"x"_s)));
    ASSERT_TRUE(
        reg::SetValue(Hive::CurrentUser, u"Software\\Player\\Other"_s, u"Kept"_s, reg::DwordValue(7)));
    ASSERT_TRUE(reg::Batch(Hive::CurrentUser)
                    .DeleteKey(kBatchKey)
                    .SetValue(kBatchKey, u"A"_s, reg::SzValue(u"1"_s))
                    .SetValue(kBatchKey, QString(), reg::SzValue(u"default"_s))
                    .Commit());
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, kBatchKey + u"\\Old"_s));
    EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, u"Software\\Player\\Other"_s, u"Kept"_s),
              reg::DwordValue(7));
    const auto all = reg::QueryValues(Hive::CurrentUser, kBatchKey);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[0].first, u"A"_s);
    EXPECT_EQ((*all)[1].second, reg::SzValue(u"default"_s));
}

TEST_F(RegistryBatch, DeletingAMissingKeyIsNoFailure) {
    EXPECT_TRUE(reg::Batch(Hive::LocalMachine).DeleteKey(kBatchKey).Commit());
    EXPECT_FALSE(reg::Batch(Hive::LocalMachine).DeleteKey(QString()).Commit());
}

TEST_F(RegistryBatch, ExistingValuesNeedTheirKeyAndNeverCreateIt) {
    const reg::NamedValues values{{u"Status"_s, reg::SzValue(u"Playing"_s)},
                                  {u"Title"_s, reg::SzValue(u"T"_s)}};
    EXPECT_FALSE(reg::Batch(Hive::CurrentUser).SetExistingValues(kBatchKey, values).Commit());
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, kBatchKey));

    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kBatchKey, u"Title"_s, reg::SzValue(u"old"_s)));
    ASSERT_TRUE(reg::Batch(Hive::CurrentUser).SetExistingValues(kBatchKey, values).Commit());
    EXPECT_EQ(reg::ValueNames(Hive::CurrentUser, kBatchKey), (QStringList{u"Title"_s, u"Status"_s}));
    EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kBatchKey, u"Title"_s), reg::SzValue(u"T"_s));
}

TEST_F(RegistryBatch, AFailingStepWritesNothing) {
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kBatchKey, u"A"_s, reg::SzValue(u"before"_s)));
    const QByteArray before = hive();
    const reg::Value badDword{reg::Type::Dword, {}, QByteArray(2, '\0')};
    EXPECT_FALSE(reg::Batch(Hive::CurrentUser)
                     .SetValue(kBatchKey, u"A"_s, reg::SzValue(u"after"_s))
                     .SetValue(kBatchKey, u"B"_s, badDword)
                     .Commit());
    EXPECT_FALSE(
        reg::Batch(Hive::CurrentUser).DeleteKey(kBatchKey).RequireKey(u"Software\\Missing"_s).Commit());
    EXPECT_EQ(hive(), before);
}

TEST_F(RegistryBatch, QueryValuesOfAMissingKeyIsNothing) {
    EXPECT_FALSE(reg::QueryValues(Hive::CurrentUser, kBatchKey));
    ASSERT_TRUE(reg::CreateKey(Hive::CurrentUser, kBatchKey));
    const auto none = reg::QueryValues(Hive::CurrentUser, kBatchKey);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

} // namespace
