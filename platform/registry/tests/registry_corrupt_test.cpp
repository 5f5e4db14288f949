#include "platform/registry/registry.h"
#include "platform/registry/tests/registry_fixture.h"

#include <QDir>
#include <functional>

using namespace Qt::StringLiterals;
using reg::Hive;

namespace {

QStringList gWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type == QtWarningMsg) gWarnings.append(text);
}

struct CorruptCase {
    const char *what;
    QByteArray text;
};

class RegistryCorruptHive : public RegistryFixture, public ::testing::WithParamInterface<CorruptCase> {
protected:
    void SetUp() override {
        gWarnings.clear();
        previous_ = qInstallMessageHandler(collectWarnings);
        putHive(GetParam().text);
    }
    void TearDown() override { qInstallMessageHandler(previous_); }
    QStringList asideFiles() const {
        return QDir(folder()).entryList({u"HKCU.reg.corrupt-*"_s}, QDir::Files);
    }

private:
    QtMessageHandler previous_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryCorruptHive,
    ::testing::Values(
        CorruptCase{"garbage", QByteArray("\x00\xff\x13garbage", 10)},
        CorruptCase{"no_header", "key Software\n  \"A\" dword 1\n"},
        CorruptCase{"other_version", "SonvaleHive 2\nkey Software\n"},
        CorruptCase{"value_before_any_key", "SonvaleHive 1\n  \"A\" dword 1\n"},
        CorruptCase{"unknown_type", "SonvaleHive 1\nkey Software\n  \"A\" qword 1\n"},
        CorruptCase{"unclosed_quote", "SonvaleHive 1\nkey Software\n  \"A sz \"x\"\n"},
        CorruptCase{"bad_escape", "SonvaleHive 1\nkey Software\n  \"A\" sz \"\\q\"\n"},
        CorruptCase{"short_unicode_escape", "SonvaleHive 1\nkey Software\n  \"A\" sz \"\\u12\"\n"},
        CorruptCase{"dword_too_large", "SonvaleHive 1\nkey Software\n  \"A\" dword 4294967296\n"},
        CorruptCase{"negative_dword", "SonvaleHive 1\nkey Software\n  \"A\" dword -1\n"},
        CorruptCase{"bad_hex_pair", "SonvaleHive 1\nkey Software\n  \"A\" binary 0g\n"},
        CorruptCase{"trailing_text", "SonvaleHive 1\nkey Software\n  \"A\" sz \"x\" y\n"},
        CorruptCase{"control_character_in_key", "SonvaleHive 1\nkey Soft\x01ware\n"}),
    CaseName());

TEST_P(RegistryCorruptHive, ReaderMovesItAsideAndSeesAFreshHive) {
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, u"Software"_s));
    ASSERT_EQ(asideFiles().size(), 1);
    QFile kept(QDir(folder()).filePath(asideFiles().first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), GetParam().text);
    EXPECT_FALSE(QFile::exists(hivePath()));
    ASSERT_EQ(gWarnings.size(), 1);
    EXPECT_TRUE(gWarnings.first().contains(asideFiles().first()));
    // The next reads and writes work on the fresh hive and leave the kept copy alone.
    EXPECT_FALSE(reg::QueryValue(Hive::CurrentUser, u"Software"_s, u"A"_s));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, u"Software"_s, u"B"_s, reg::DwordValue(2)));
    EXPECT_EQ(reg::ValueNames(Hive::CurrentUser, u"Software"_s), QStringList{u"B"_s});
    EXPECT_EQ(asideFiles().size(), 1);
    EXPECT_EQ(gWarnings.size(), 1);
}

TEST_P(RegistryCorruptHive, WriterMovesItAsideAndStartsAFreshHive) {
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, u"Software"_s, u"B"_s, reg::DwordValue(2)));
    EXPECT_EQ(reg::ValueNames(Hive::CurrentUser, u"Software"_s), QStringList{u"B"_s});
    EXPECT_EQ(asideFiles().size(), 1);
    EXPECT_EQ(gWarnings.size(), 1);
}

using RegistryCorruptHives = RegistryFixture;

TEST_F(RegistryCorruptHives, RepeatedCorruptionKeepsEveryCopy) {
    for (int i = 0; i < 3; ++i) {
        putHive("not a hive " + QByteArray::number(i));
        EXPECT_TRUE(reg::SubKeys(Hive::CurrentUser, QString()).isEmpty());
    }
    QStringList kept = QDir(folder()).entryList({u"HKCU.reg.corrupt-*"_s}, QDir::Files);
    EXPECT_EQ(kept.size(), 3);
}

} // namespace
