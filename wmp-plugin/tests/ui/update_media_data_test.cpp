// The recorder's "update media data" button with the Media Player source re-registers the
// real plug-in library with the real registration tool, both from the program folder.
#include "platform/registry/registry.h"
#include "recorder/ui/tests/main_window_fixture.h"

#include <QElapsedTimer>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using rec::testing::MainWindowTest;

namespace {

const QString kDataKey =
    u"Software\\Microsoft\\MediaPlayer\\UIPlugins\\{4DB2DDEA-226A-4791-9F22-D293B7105258}"_s;
const QString kPluginKey =
    u"SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins\\{4DB2DDEA-226A-4791-9F22-D293B7105258}"_s;
const QString kServerKey = u"CLSID\\{4DB2DDEA-226A-4791-9F22-D293B7105258}\\InprocServer32"_s;

QString Text(reg::Hive h, const QString &key, const QString &name) {
    const auto v = reg::QueryValue(h, key, name);
    return v ? v->text : u"<missing>"_s;
}

using UpdateMediaData = MainWindowTest;

TEST_F(UpdateMediaData, RegistersThePlugInOfTheProgramFolderAgain) {
    const QString bin = QStringLiteral(SONVALE_BIN_DIR);
    ASSERT_TRUE(QFileInfo(bin + u"/sonvale-regsvr"_s).isExecutable());
    ASSERT_TRUE(QFileInfo::exists(bin + u"/libSonvale4WMP.so"_s));
    // What a plug-in of an earlier registration left.
    ASSERT_TRUE(reg::SetValue(reg::Hive::CurrentUser, kDataKey, u"Status"_s, reg::SzValue(u"Playing"_s)));
    ASSERT_TRUE(reg::SetValue(reg::Hive::CurrentUser, kDataKey, u"Title"_s, reg::SzValue(u"Old"_s)));
    ctx.ProgramFolder = bin;
    Open();
    ctx.media.ProvidersEnable = true;
    ctx.media.SourceName = u"Windows Media Player"_s;
    form->cmdGetStationID_Click();
    EXPECT_TRUE(form->cmdGetStationID->isEnabled());

    // Unregistered, then registered again: the keys are there and the values emptied.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 &&
           Text(reg::Hive::LocalMachine, kPluginKey, u"Capabilities"_s) == u"<missing>"_s)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const auto caps = reg::QueryValue(reg::Hive::LocalMachine, kPluginKey, u"Capabilities"_s);
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->bytes, reg::DwordValue(0x40000001).bytes);
    EXPECT_EQ(Text(reg::Hive::ClassesRoot, kServerKey, QString()), bin + u"/libSonvale4WMP.so"_s);
    EXPECT_EQ(Text(reg::Hive::CurrentUser, kDataKey, u"Status"_s), QString());
    EXPECT_EQ(Text(reg::Hive::CurrentUser, kDataKey, u"Title"_s), QString());
}

} // namespace
