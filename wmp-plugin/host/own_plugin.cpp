#include "wmp-plugin/host/own_plugin.h"

#include "platform/com/server_library.h"
#include "platform/registry/registry.h"
#include "wmp-plugin/plugin/media_player_plugin.h"

#include <QDebug>
#include <QFileInfo>

namespace wmp {

namespace {

const QString kClass = com::ToString(kPluginClsid);
const QString kLibraryName = QStringLiteral("libSonvale4WMP.so");

bool Registered() {
    const QString server = com::RegisteredServerPath(kPluginClsid);
    if (server.isEmpty() || !QFileInfo(server).isFile()) return false;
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
    // Loading runs the library's own code: only a file no one else may have changed.
    if (const std::optional<QString> why = com::UnsafeLibraryReason(path)) {
        qWarning().noquote() << "sonvale-player-host: the plug-in is not registered, library refused:"
                             << *why;
        return false;
    }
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
