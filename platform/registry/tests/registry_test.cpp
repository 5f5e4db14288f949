#include "platform/registry/registry.h"
#include "platform/registry/tests/registry_fixture.h"

#include <QDir>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using reg::Hive;
using reg::Type;
using reg::Value;

namespace {

const QString kKey = u"Software\\Quenlor\\Sonvale"_s;

struct ValueCase {
    const char *what;
    QString name;
    Value value;
};

class RegistryValue : public RegistryFixture, public ::testing::WithParamInterface<ValueCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryValue,
    ::testing::Values(
        ValueCase{"text", u"Pos"_s, reg::SzValue(u"120;240;6000;4000"_s)},
        ValueCase{"empty_text", u"Empty"_s, reg::SzValue(QString())},
        ValueCase{
            "awkward_text", u"Odd"_s,
            reg::SzValue(u"quote \" backslash \\ tab \t cr \r lf \n nul "_s + QChar(0) + u" end ✓ 🎵"_s)},
        ValueCase{"lone_surrogate", u"Half"_s, reg::SzValue(QString(QChar(0xD800)) + u"x"_s)},
        ValueCase{"default_value", QString(), reg::SzValue(u"marker"_s)},
        ValueCase{"awkward_name", u"  \"=@\\[]\n"_s, reg::SzValue(u"v"_s)},
        ValueCase{"expand_text_unexpanded", u"Path"_s, Value{Type::ExpandSz, u"%TEMP%\\x"_s, {}}},
        ValueCase{"multi_text", u"List"_s, Value{Type::MultiSz, u"a"_s + QChar(0) + u"b c"_s, {}}},
        ValueCase{"empty_multi_text", u"None"_s, Value{Type::MultiSz, QString(), {}}},
        ValueCase{"dword", u"State"_s, reg::DwordValue(2)},
        ValueCase{"dword_true", u"Flag"_s, reg::DwordValue(-1)},
        ValueCase{"dword_lowest", u"Low"_s, reg::DwordValue(INT32_MIN)},
        ValueCase{"binary_two_bytes", u"Two"_s, Value{Type::Binary, {}, QByteArray("\x34\x12", 2)}},
        ValueCase{"binary_eight_bytes", u"Eight"_s,
                  Value{Type::Binary, {}, QByteArray("\0\1\2\3\xfc\xfd\xfe\xff", 8)}},
        ValueCase{"binary_empty", u"Nothing"_s, Value{Type::Binary, {}, {}}}),
    CaseName());

TEST_P(RegistryValue, ReadsBackWhatWasSet) {
    const ValueCase &c = GetParam();
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey, c.name, c.value));
    EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kKey, c.name), c.value);
    EXPECT_EQ(reg::ValueNames(Hive::CurrentUser, kKey), QStringList{c.name});
    // Written again with the same value the hive stays as it is.
    const QByteArray before = hive();
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey, c.name, c.value));
    EXPECT_EQ(hive(), before);
}

using Registry = RegistryFixture;

TEST_F(Registry, DwordValueIsLittleEndian) {
    EXPECT_EQ(reg::DwordValue(0x01020304).bytes, QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(reg::DwordValue(0x01020304).type, Type::Dword);
}

TEST_F(Registry, KeysAreCreatedWithParentsAndIgnoreCase) {
    EXPECT_TRUE(reg::KeyExists(Hive::CurrentUser, QString()));
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, u"Software"_s));
    ASSERT_TRUE(reg::CreateKey(Hive::CurrentUser, kKey + u"\\Form"_s));
    for (const QString &p :
         {u"Software"_s, u"SOFTWARE\\quenlor"_s, kKey, u"\\software\\\\quenlor\\sonvale\\form\\"_s})
        EXPECT_TRUE(reg::KeyExists(Hive::CurrentUser, p)) << p.toStdString();
    ASSERT_TRUE(reg::CreateKey(Hive::CurrentUser, u"software\\QUENLOR\\Pellisto"_s));
    ASSERT_TRUE(reg::CreateKey(Hive::CurrentUser, u"software\\quenlor\\last.fm"_s));
    // The first spelling stays; subkeys come in name order.
    EXPECT_EQ(reg::SubKeys(Hive::CurrentUser, u"Software"_s), QStringList{u"Quenlor"_s});
    EXPECT_EQ(reg::SubKeys(Hive::CurrentUser, u"software\\quenlor"_s),
              (QStringList{u"last.fm"_s, u"Pellisto"_s, u"Sonvale"_s}));
    EXPECT_TRUE(reg::SubKeys(Hive::CurrentUser, u"Nope"_s).isEmpty());
    EXPECT_FALSE(reg::KeyExists(Hive::LocalMachine, kKey));
}

TEST_F(Registry, DeletingAKeyTakesItsSubkeys) {
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey + u"\\Form\\Deep"_s, u"X"_s, reg::DwordValue(1)));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey + u"\\Flags"_s, u"Y"_s, reg::DwordValue(1)));
    EXPECT_TRUE(reg::DeleteKey(Hive::CurrentUser, kKey + u"\\FORM"_s));
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, kKey + u"\\Form\\Deep"_s));
    EXPECT_FALSE(reg::QueryValue(Hive::CurrentUser, kKey + u"\\Form\\Deep"_s, u"X"_s));
    EXPECT_EQ(reg::SubKeys(Hive::CurrentUser, kKey), QStringList{u"Flags"_s});
    EXPECT_FALSE(reg::DeleteKey(Hive::CurrentUser, kKey + u"\\Form"_s));
    EXPECT_FALSE(reg::DeleteKey(Hive::CurrentUser, QString()));
    EXPECT_TRUE(reg::KeyExists(Hive::CurrentUser, kKey + u"\\Flags"_s));
}

TEST_F(Registry, ValueNamesIgnoreCaseAndKeepTheirOrder) {
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey, u"Pos"_s, reg::SzValue(u"1"_s)));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey, QString(), reg::SzValue(QString())));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey, u"State"_s, reg::DwordValue(0)));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey, u"POS"_s, reg::DwordValue(7)));
    EXPECT_EQ(reg::ValueNames(Hive::CurrentUser, kKey), (QStringList{u"Pos"_s, QString(), u"State"_s}));
    EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kKey, u"pos"_s), reg::DwordValue(7));
    EXPECT_TRUE(reg::DeleteValue(Hive::CurrentUser, kKey, u"pOs"_s));
    EXPECT_FALSE(reg::DeleteValue(Hive::CurrentUser, kKey, u"Pos"_s));
    EXPECT_FALSE(reg::DeleteValue(Hive::CurrentUser, kKey + u"\\Missing"_s, u"Pos"_s));
    EXPECT_FALSE(reg::QueryValue(Hive::CurrentUser, kKey, u"Pos"_s));
    EXPECT_EQ(reg::ValueNames(Hive::CurrentUser, kKey), (QStringList{QString(), u"State"_s}));
}

TEST_F(Registry, DefaultValueIsMissingUntilSet) {
    ASSERT_TRUE(reg::CreateKey(Hive::CurrentUser, kKey));
    EXPECT_FALSE(reg::QueryValue(Hive::CurrentUser, kKey, QString()));
    EXPECT_TRUE(reg::ValueNames(Hive::CurrentUser, kKey).isEmpty());
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey, QString(), reg::SzValue(QString())));
    EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kKey, QString()), reg::SzValue(QString()));
    EXPECT_FALSE(reg::QueryValue(Hive::CurrentUser, u"Missing"_s, QString()));
}

TEST_F(Registry, UnstorableValuesAndNamesAreRefused) {
    const struct {
        QString path;
        Value value;
    } cases[] = {
        {kKey, Value{Type::Dword, {}, QByteArray(3, '\0')}},
        {kKey, Value{static_cast<Type>(11), {}, QByteArray(8, '\0')}},
        {u"Software\\Line\nBreak"_s, reg::SzValue(u"v"_s)},
        {u"Software\\Tab\tName"_s, reg::SzValue(u"v"_s)},
    };
    for (const auto &c : cases) EXPECT_FALSE(reg::SetValue(Hive::CurrentUser, c.path, u"V"_s, c.value));
    EXPECT_FALSE(reg::CreateKey(Hive::CurrentUser, u"Bad\x01Name"_s));
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, u"Software"_s));
}

TEST_F(Registry, EachHiveHasItsOwnFile) {
    const Hive hives[] = {Hive::ClassesRoot, Hive::CurrentUser, Hive::LocalMachine, Hive::Users};
    for (Hive h : hives)
        ASSERT_TRUE(reg::SetValue(h, kKey, u"Which"_s, reg::DwordValue(static_cast<int>(h))));
    for (Hive h : hives)
        EXPECT_EQ(reg::QueryValue(h, kKey, u"Which"_s), reg::DwordValue(static_cast<int>(h)));
    EXPECT_EQ(QDir(folder()).entryList({u"*.reg"_s}, QDir::Files, QDir::Name),
              (QStringList{u"HKCR.reg"_s, u"HKCU.reg"_s, u"HKLM.reg"_s, u"HKU.reg"_s}));
}

TEST_F(Registry, HiveFileIsReadableText) {
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey, QString(), reg::SzValue(QString())));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey + u"\\Form"_s, u"Pos"_s, reg::SzValue(u"1;2;3;4"_s)));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey + u"\\Form"_s, u"State"_s, reg::DwordValue(-1)));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, u"Software\\Other"_s, u"Bin"_s,
                              Value{Type::Binary, {}, QByteArray("\x01\xab", 2)}));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, u"AppEvents\\Schemes"_s, u"Path"_s,
                              Value{Type::ExpandSz, u"%Temp%\\\"x\""_s, {}}));
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, u"AppEvents\\Schemes"_s, u"List"_s,
                              Value{Type::MultiSz, u"a"_s + QChar(0) + u"b"_s, {}}));
    ASSERT_TRUE(reg::CreateKey(Hive::CurrentUser, u"Empty"_s));
    EXPECT_EQ(hive(), "SonvaleHive 1\n"
                      "key AppEvents\\Schemes\n"
                      "  \"Path\" expand_sz \"%Temp%\\\\\\\"x\\\"\"\n"
                      "  \"List\" multi_sz \"a\" \"b\"\n"
                      "key Empty\n"
                      "key Software\\Other\n"
                      "  \"Bin\" binary 01 ab\n"
                      "key Software\\Quenlor\\Sonvale\n"
                      "  @ sz \"\"\n"
                      "key Software\\Quenlor\\Sonvale\\Form\n"
                      "  \"Pos\" sz \"1;2;3;4\"\n"
                      "  \"State\" dword 4294967295\n");
}

TEST_F(Registry, HandEditedHiveIsRead) {
    putHive("# edited by hand\r\n"
            "SonvaleHive 1\r\n"
            "\r\n"
            "key Software\\Quenlor\\Sonvale\\Form\r\n"
            "\t\"State\"   dword   0x10  \r\n"
            "key software\\QUENLOR\\sonvale\\form\r\n"
            "  \"Pos\" sz \"a\\u00e9\\0b\"\r\n"
            "key\n"
            "  @ sz \"root\"\n");
    EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kKey + u"\\Form"_s, u"State"_s), reg::DwordValue(16));
    EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, kKey + u"\\Form"_s, u"Pos"_s),
              reg::SzValue(u"aé"_s + QChar(0) + u"b"_s));
    EXPECT_EQ(reg::QueryValue(Hive::CurrentUser, QString(), QString()), reg::SzValue(u"root"_s));
    EXPECT_EQ(reg::SubKeys(Hive::CurrentUser, kKey), QStringList{u"Form"_s});
}

TEST_F(Registry, EmptyHiveFileIsAnEmptyHive) {
    putHive("");
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, u"Software"_s));
    EXPECT_TRUE(reg::SetValue(Hive::CurrentUser, kKey, u"V"_s, reg::DwordValue(1)));
    EXPECT_EQ(QDir(folder()).entryList({u"*corrupt*"_s}, QDir::Files), QStringList());
}

TEST_F(Registry, FolderFollowsTheConfigHome) {
    ScopedEnv own("SONVALE_REGISTRY_DIR", std::nullopt);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", QFile::encodeName(folder() + u"/xdg"_s));
        EXPECT_TRUE(reg::SetValue(Hive::CurrentUser, kKey, u"A"_s, reg::DwordValue(1)));
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
        ScopedEnv home("HOME", QFile::encodeName(folder() + u"/home"_s));
        EXPECT_TRUE(reg::SetValue(Hive::LocalMachine, kKey, u"B"_s, reg::DwordValue(2)));
    }
    EXPECT_TRUE(QFile::exists(folder() + u"/xdg/Sonvale/registry/HKCU.reg"_s));
    EXPECT_TRUE(QFile::exists(folder() + u"/home/.config/Sonvale/registry/HKLM.reg"_s));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(QFile(folder() + u"/xdg/Sonvale/registry"_s).permissions() & others);
    EXPECT_FALSE(QFile(folder() + u"/xdg/Sonvale/registry/HKCU.reg"_s).permissions() & others);
}

TEST_F(Registry, WriteFailingHalfwayLeavesTheHive) {
    ASSERT_TRUE(reg::SetValue(Hive::CurrentUser, kKey, u"Big"_s, reg::SzValue(QString(3000, u'x'))));
    const QByteArray before = hive();
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = reg::SetValue(Hive::CurrentUser, kKey, u"More"_s, reg::DwordValue(1));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(hive(), before);
    EXPECT_FALSE(reg::QueryValue(Hive::CurrentUser, kKey, u"More"_s));
}

TEST_F(Registry, HiveThatIsNoFileFailsWritesAndReadsEmpty) {
    ASSERT_TRUE(QDir().mkpath(hivePath()));
    EXPECT_FALSE(reg::SetValue(Hive::CurrentUser, kKey, u"V"_s, reg::DwordValue(1)));
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, u"Software"_s));
    EXPECT_TRUE(QFileInfo(hivePath()).isDir());
}

} // namespace
