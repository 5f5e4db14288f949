#include "wmp-plugin/host/own_plugin.h"

#include "platform/com/server_library.h"
#include "platform/registry/registry.h"

#include <QDebug>
#include <QFileInfo>

namespace wmp {

namespace {

const QString kClass = QStringLiteral("{4DB2DDEA-226A-4791-9F22-D293B7105258}");
const QString kLibraryName = QStringLiteral("libSonvale4WMP.so");

bool Registered() {
    const auto server =
        reg::QueryValue(reg::Hive::ClassesRoot,
                        QStringLiteral("CLSID\\") + kClass + QStringLiteral("\\InprocServer32"), QString());
    if (!server || server->text.isEmpty() || !QFileInfo(server->text).isFile()) return false;
    return reg::KeyExists(reg::Hive::LocalMachine,
                          QStringLiteral("SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins\\") + kClass) &&
           reg::KeyExists(reg::Hive::CurrentUser,
                          QStringLiteral("Software\\Microsoft\\MediaPlayer\\UIPlugins\\") + kClass);
}

} // namespace

bool RegisterOwnPluginWhenMissing(const QString &folder) {
    if (Registered()) return true;
    const QString path = QFileInfo(folder + u'/' + kLibraryName).absoluteFilePath();
    if (!QFileInfo(path).isFile()) return false; // a host without its plug-in beside it
    QString error;
    const std::unique_ptr<com::ServerLibrary> lib = com::ServerLibrary::Load(path, &error);
    const auto call =
        lib ? reinterpret_cast<com::DllRegisterServerFn>(lib->Symbol("DllRegisterServer")) : nullptr;
    if (!call) {
        qWarning().noquote() << "sonvale-player-host: the plug-in" << path << "cannot be registered:"
                             << (lib ? QStringLiteral("no entry point DllRegisterServer") : error);
        return false;
    }
    const com::HRESULT hr = call();
    if (com::Failed(hr)) {
        qWarning().noquote() << "sonvale-player-host: registering the plug-in" << path << "failed, code"
                             << QStringLiteral("0x%1").arg(std::uint32_t(hr), 8, 16, QLatin1Char('0'));
        return false;
    }
    qInfo().noquote() << "sonvale-player-host: plug-in registered from" << path;
    return true;
}

} // namespace wmp
