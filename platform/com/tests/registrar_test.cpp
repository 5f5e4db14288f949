// Registry scripts run by the registrar, and the checks before a library is loaded.
#include "platform/com/registrar.h"
#include "platform/com/server_library.h"
#include "platform/registry/tests/registry_fixture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using com::RegistrarAction;
using reg::Hive;

namespace {

const QString kScript = uR"(# test script
replace HKCR\CLSID\{00000000-1111-2222-3333-444444444444}
  @ sz "Test Class"
key HKCR\CLSID\{00000000-1111-2222-3333-444444444444}\InprocServer32
  @ sz "%MODULE%"
  "ThreadingModel" sz "Apartment"
replace HKEY_LOCAL_MACHINE\Software\Test\Plugins\One
  "Capabilities" dword 1073741825
  "Empty" sz ""
)"_s;
const QString kClass = u"CLSID\\{00000000-1111-2222-3333-444444444444}"_s;

using Registrar = RegistryFixture;

TEST_F(Registrar, RegistersReplacedKeysAndUnregistersThemKeepingParents) {
    ASSERT_TRUE(reg::SetValue(Hive::ClassesRoot, kClass + u"\\Stale"_s, u"x"_s, reg::SzValue(u"old"_s)));
    ASSERT_TRUE(reg::SetValue(Hive::ClassesRoot, kClass, u"Extra"_s, reg::SzValue(u"old"_s)));
    ASSERT_TRUE(
        reg::SetValue(Hive::LocalMachine, u"Software\\Test\\Plugins"_s, u"Other"_s, reg::DwordValue(5)));
    const QString module = u"/opt/a \"quoted\" %TEMP% \\ path/lib.so"_s;
    ASSERT_EQ(com::RunRegistryScript(kScript, {{u"MODULE"_s, module}}, RegistrarAction::Register), com::S_OK);

    EXPECT_EQ(reg::SubKeys(Hive::ClassesRoot, kClass), QStringList{u"InprocServer32"_s});
    EXPECT_EQ(reg::ValueNames(Hive::ClassesRoot, kClass), QStringList{QString()});
    EXPECT_EQ(reg::QueryValue(Hive::ClassesRoot, kClass, QString()), reg::SzValue(u"Test Class"_s));
    EXPECT_EQ(reg::QueryValue(Hive::ClassesRoot, kClass + u"\\InprocServer32"_s, QString()),
              reg::SzValue(module));
    EXPECT_EQ(reg::QueryValue(Hive::ClassesRoot, kClass + u"\\InprocServer32"_s, u"ThreadingModel"_s),
              reg::SzValue(u"Apartment"_s));
    EXPECT_EQ(reg::QueryValue(Hive::LocalMachine, u"Software\\Test\\Plugins\\One"_s, u"Capabilities"_s),
              reg::DwordValue(0x40000001));

    ASSERT_EQ(com::RunRegistryScript(kScript, {}, RegistrarAction::Unregister), com::S_OK);
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, kClass));
    EXPECT_TRUE(reg::KeyExists(Hive::ClassesRoot, u"CLSID"_s));
    EXPECT_FALSE(reg::KeyExists(Hive::LocalMachine, u"Software\\Test\\Plugins\\One"_s));
    EXPECT_EQ(reg::QueryValue(Hive::LocalMachine, u"Software\\Test\\Plugins"_s, u"Other"_s),
              reg::DwordValue(5));
    // Unregistering what is not registered succeeds.
    EXPECT_EQ(com::RunRegistryScript(kScript, {}, RegistrarAction::Unregister), com::S_OK);
}

TEST_F(Registrar, AMalformedScriptWritesNothing) {
    const QString good = u"replace HKCU\\Good\n"_s;
    for (const QString &bad : {good + u"replace HKXX\\Key\n"_s, u"  \"A\" sz \"before any key\"\n"_s + good,
                               good + u"replace HKCU\n"_s, good + u"key HKCU\\A\n  \"B\" dword x\n"_s,
                               good + u"remove HKCU\\A\n"_s})
        EXPECT_EQ(com::RunRegistryScript(bad, {}, RegistrarAction::Register), com::E_INVALIDARG)
            << bad.toStdString();
    EXPECT_FALSE(reg::KeyExists(Hive::CurrentUser, u"Good"_s));
}

TEST(ServerLibrary, OnlySafeLibraryFilesMayBeLoaded) {
    QTemporaryDir dir;
    const QString lib = dir.filePath(u"lib.so"_s);
    QFile f(lib);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QFile::setPermissions(lib, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(com::UnsafeLibraryReason(lib), std::nullopt);
    EXPECT_TRUE(com::UnsafeLibraryReason(u"lib.so"_s));
    EXPECT_TRUE(com::UnsafeLibraryReason(QString()));
    EXPECT_TRUE(com::UnsafeLibraryReason(dir.path()));
    EXPECT_TRUE(com::UnsafeLibraryReason(dir.filePath(u"missing.so"_s)));
    QFile::setPermissions(lib, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup);
    EXPECT_TRUE(com::UnsafeLibraryReason(lib));
    QFile::setPermissions(lib, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther);
    EXPECT_TRUE(com::UnsafeLibraryReason(lib));
}

} // namespace
