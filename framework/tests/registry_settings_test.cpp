#include "framework/registry_settings.h"

#include "base/errors.h"
#include "platform/shell/folders.h"
#include "temp_env.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const QString kKey = QStringLiteral("Software\\Quenlor\\Sonvale");

class RegistrySettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.isValid());
        savedVersion = shell::GetVersionInfo();
        shell::SetVersionInfo(shell::BuildVersionInfo(QStringLiteral("Sonvale")));
    }
    void TearDown() override { shell::SetVersionInfo(savedVersion); }

    static void put(const QString &path, const QString &name, reg::Type type, const QString &text,
                    const QByteArray &bytes = {}) {
        reg::Value v;
        v.type = type;
        v.text = text;
        v.bytes = bytes;
        ASSERT_TRUE(reg::SetValue(reg::Hive::CurrentUser, path, name, v));
    }

    fwtest::TempEnv env;
    shell::VersionInfo savedVersion;
};

TEST_F(RegistrySettings, SettingsKeyFollowsTheProduct) {
    EXPECT_EQ(fw::SettingsKey(), kKey);
    shell::SetVersionInfo(shell::BuildVersionInfo(QStringLiteral("last.fm")));
    EXPECT_EQ(fw::SettingsKey(), QStringLiteral("Software\\Quenlor\\last.fm"));
}

TEST_F(RegistrySettings, FirstSaveCreatesTheKeyWithEmptyDefaultValue) {
    EXPECT_TRUE(
        fw::SaveSettingHKCU(QStringLiteral("Form"), QStringLiteral("Pos"), QStringLiteral("1;2;3;4")));
    const QString form = kKey + QStringLiteral("\\Form");
    ASSERT_TRUE(reg::KeyExists(reg::Hive::CurrentUser, form));
    const auto def = reg::QueryValue(reg::Hive::CurrentUser, form, QString());
    ASSERT_TRUE(def.has_value());
    EXPECT_EQ(def->type, reg::Type::Sz);
    EXPECT_EQ(def->text, QString());
    const auto pos = reg::QueryValue(reg::Hive::CurrentUser, form, QStringLiteral("Pos"));
    ASSERT_TRUE(pos.has_value());
    EXPECT_EQ(pos->type, reg::Type::Sz);
    EXPECT_EQ(pos->text, QStringLiteral("1;2;3;4"));
    EXPECT_EQ(fw::GetSettingHKCU(QStringLiteral("Form"), QStringLiteral("Pos"), QString()),
              QVariant(QStringLiteral("1;2;3;4")));
}

TEST_F(RegistrySettings, NumbersAreStoredAsDwordsAndReadBack) {
    const struct {
        QVariant in;
        qint32 stored;
    } cases[] = {
        {QVariant(2), 2},
        {QVariant(true), -1},
        {QVariant(false), 0},
        {QVariant(2.5), 2},
        {QVariant(3.5), 4},
        {QVariant(-7), -7},
        {QVariant(qint64(std::numeric_limits<qint32>::min())), std::numeric_limits<qint32>::min()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toString().toStdString());
        EXPECT_TRUE(fw::SaveSettingHKCU(QStringLiteral("Form"), QStringLiteral("State"), c.in));
        const auto v =
            reg::QueryValue(reg::Hive::CurrentUser, kKey + QStringLiteral("\\Form"), QStringLiteral("State"));
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->type, reg::Type::Dword);
        const QVariant back = fw::GetSettingHKCU(QStringLiteral("Form"), QStringLiteral("State"), 0);
        EXPECT_EQ(back.typeId(), QMetaType::Int);
        EXPECT_EQ(back.toInt(), c.stored);
    }
}

TEST_F(RegistrySettings, UnconvertibleValueRaisesButLeavesTheCreatedKey) {
    EXPECT_THROW(fw::SaveSettingHKCU(QStringLiteral("Big"), QStringLiteral("N"), QVariant(1e12)), vb::Error);
    EXPECT_TRUE(reg::KeyExists(reg::Hive::CurrentUser, kKey + QStringLiteral("\\Big")));
    EXPECT_THROW(
        fw::SaveSettingHKCU(QStringLiteral("Big"), QStringLiteral("N"), QVariant::fromValue(nullptr)),
        vb::Error);
    EXPECT_FALSE(
        reg::QueryValue(reg::Hive::CurrentUser, kKey + QStringLiteral("\\Big"), QStringLiteral("N")));
}

TEST_F(RegistrySettings, DeleteWithoutValue) {
    ASSERT_TRUE(fw::SaveSettingHKCU(QStringLiteral("Flags"), QStringLiteral("UseProxy"), 1));
    EXPECT_TRUE(fw::SaveSettingHKCU(QStringLiteral("Flags"), QStringLiteral("UseProxy")));
    EXPECT_EQ(fw::GetSettingHKCU(QStringLiteral("Flags"), QStringLiteral("UseProxy"), 0), QVariant(0));
    EXPECT_FALSE(fw::SaveSettingHKCU(QStringLiteral("Flags"), QStringLiteral("UseProxy")));
    // Deleting under a missing key fails and creates nothing.
    EXPECT_FALSE(fw::SaveSettingHKCU(QStringLiteral("Nothing"), QStringLiteral("X")));
    EXPECT_FALSE(reg::KeyExists(reg::Hive::CurrentUser, kKey + QStringLiteral("\\Nothing")));
}

TEST_F(RegistrySettings, ReadersReturnTheDefaultWithItsOwnType) {
    EXPECT_EQ(fw::GetSettingHKCU(QStringLiteral("Form"), QStringLiteral("State"), 0), QVariant(0));
    EXPECT_EQ(fw::GetSettingHKCU(QStringLiteral("Form"), QStringLiteral("Pos"), QString()),
              QVariant(QString()));
    // A text stored by hand stays a text.
    put(kKey + QStringLiteral("\\Form"), QStringLiteral("State"), reg::Type::Sz, QStringLiteral("2"));
    EXPECT_EQ(fw::GetSettingHKCU(QStringLiteral("Form"), QStringLiteral("State"), 0),
              QVariant(QStringLiteral("2")));
}

TEST_F(RegistrySettings, ReadRegValueTypes) {
    const QString k = QStringLiteral("Software\\Test");
    put(k, QStringLiteral("Expand"), reg::Type::ExpandSz, QStringLiteral("%USERPROFILE%\\Temp"));
    put(k, QStringLiteral("Multi"), reg::Type::MultiSz,
        QStringLiteral("first") + QChar(0) + QStringLiteral("second"));
    put(k, QStringLiteral("Nul"), reg::Type::Sz, QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
    put(k, QStringLiteral("Bin2"), reg::Type::Binary, QString(), QByteArray("\x34\x12", 2));
    put(k, QStringLiteral("Bin8"), reg::Type::Binary, QString(), QByteArray(8, '\x01'));
    put(k, QStringLiteral("Dword"), reg::Type::Dword, QString(), QByteArray("\xff\xff\xff\xff", 4));
    const struct {
        const char *name;
        QVariant expected;
    } cases[] = {
        {"Expand", QVariant(QStringLiteral("%USERPROFILE%\\Temp"))},
        {"Multi", QVariant(QStringLiteral("first"))},
        {"Nul", QVariant(QStringLiteral("ab"))},
        {"Bin2", QVariant(qint32(0x1234))},
        {"Bin8", QVariant(QStringLiteral("dflt"))},
        {"Dword", QVariant(qint32(-1))},
        {"Missing", QVariant(QStringLiteral("dflt"))},
        {"expand", QVariant(QStringLiteral("%USERPROFILE%\\Temp"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            fw::ReadRegValue(reg::Hive::CurrentUser, k, QString::fromLatin1(c.name), QStringLiteral("dflt")),
            c.expected);
    }
    EXPECT_EQ(fw::ReadRegValue(reg::Hive::CurrentUser, QStringLiteral("Software\\None"),
                               QStringLiteral("Expand"), 7),
              QVariant(7));
}

TEST_F(RegistrySettings, DefaultValue) {
    const QString k = QStringLiteral("Software\\Test");
    // A missing key gives the caller's default; an existing key without a default value "".
    EXPECT_EQ(fw::ReadRegValue(reg::Hive::CurrentUser, k, QStringLiteral("*"), 5), QVariant(5));
    ASSERT_TRUE(reg::CreateKey(reg::Hive::CurrentUser, k));
    EXPECT_EQ(fw::ReadRegValue(reg::Hive::CurrentUser, k, QStringLiteral("*"), 5), QVariant(QString()));

    EXPECT_TRUE(
        fw::WriteRegValue(reg::Hive::CurrentUser, k, QStringLiteral("(Standard)"), QStringLiteral("v")));
    EXPECT_EQ(fw::ReadRegValue(reg::Hive::CurrentUser, k, QStringLiteral("*"), 5),
              QVariant(QStringLiteral("v")));
    // Only text fits there.
    EXPECT_FALSE(fw::WriteRegValue(reg::Hive::CurrentUser, k, QStringLiteral("*"), 3));
    EXPECT_FALSE(fw::WriteRegValue(reg::Hive::CurrentUser, k, QStringLiteral("*")));
    // Too long for the reader's buffer.
    EXPECT_TRUE(fw::WriteRegValue(reg::Hive::CurrentUser, k, QStringLiteral("*"), QString(255, u'x')));
    EXPECT_EQ(fw::ReadRegValue(reg::Hive::CurrentUser, k, QStringLiteral("*"), 5), QVariant(5));
    EXPECT_TRUE(fw::WriteRegValue(reg::Hive::CurrentUser, k, QStringLiteral("*"), QString(254, u'x')));
    EXPECT_EQ(fw::ReadRegValue(reg::Hive::CurrentUser, k, QStringLiteral("*"), 5),
              QVariant(QString(254, u'x')));
}

TEST_F(RegistrySettings, WriteCreatesMissingParents) {
    const QString k = QStringLiteral("Software\\A\\B\\C");
    EXPECT_TRUE(fw::WriteRegValue(reg::Hive::LocalMachine, k, QStringLiteral("N"), QStringLiteral("t")));
    EXPECT_TRUE(reg::KeyExists(reg::Hive::LocalMachine, QStringLiteral("Software\\A\\B")));
    EXPECT_EQ(fw::ReadRegValue(reg::Hive::LocalMachine, k, QStringLiteral("N"), QString()),
              QVariant(QStringLiteral("t")));
}

TEST_F(RegistrySettings, CanWriteHKLMLeavesTheDefaultValueEmpty) {
    EXPECT_TRUE(fw::CanWriteHKLM());
    EXPECT_EQ(fw::GetSettingHKLM(QString(), QStringLiteral("*"), 9), QVariant(QString()));
}

} // namespace
