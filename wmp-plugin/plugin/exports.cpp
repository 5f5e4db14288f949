// The library's four entry points; everything else stays inside it (exports.map).
#include "platform/com/registrar.h"
#include "wmp-plugin/plugin/media_player_plugin.h"
#include "wmp-plugin/plugin/registration_script.h"

#include <QFileInfo>
#include <dlfcn.h>

using namespace com;

#define SONVALE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The full path of this library as it was loaded.
QString ModulePath() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void *>(&ModulePath), &info) || !info.dli_fname) return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

HRESULT RunScript(RegistrarAction action) {
    return RunRegistryScript(wmp::RegistryScript(), {{QStringLiteral("MODULE"), ModulePath()}}, action);
}

} // namespace

// The broadcast that makes running players reread their plug-ins is sent by the
// registration tool after each of these calls, whatever they answer.
SONVALE_EXPORT HRESULT DllRegisterServer() {
    return RunScript(RegistrarAction::Register);
}

SONVALE_EXPORT HRESULT DllUnregisterServer() {
    return RunScript(RegistrarAction::Unregister);
}

SONVALE_EXPORT HRESULT DllGetClassObject(const CLSID &clsid, const IID &iid, void **out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(clsid == wmp::kPluginClsid)) return CLASS_E_CLASSNOTAVAILABLE;
    return Object<ClassFactory<wmp::MediaPlayerPlugin>>::Create(nullptr, iid, out, wmp::PluginModule());
}

SONVALE_EXPORT HRESULT DllCanUnloadNow() {
    return wmp::PluginModule().LockCount() == 0 ? S_OK : S_FALSE;
}
