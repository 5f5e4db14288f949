#pragma once
// The background plug-ins the host runs: those registered under HKLM's UIPlugins key whose
// capabilities ask to be started automatically, each loaded from the library its class is
// registered with and given the core.
#include "platform/com/com_ptr.h"
#include "platform/com/player_interfaces.h"
#include "platform/com/server_library.h"

#include <memory>
#include <vector>

namespace wmp {

inline const QString kUIPluginsKey = QStringLiteral("SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins");
constexpr std::uint32_t kPluginTypeMask = 0x0000FFFF;
constexpr std::uint32_t kBackgroundPlugin = 1;
constexpr std::uint32_t kStartsAutomatically = 0x40000000;

class PluginSet {
public:
    explicit PluginSet(com::IWMPCore *core) : core_(core) {}
    ~PluginSet() { Release(); }
    PluginSet(const PluginSet &) = delete;
    PluginSet &operator=(const PluginSet &) = delete;

    // Starts every registered background plug-in that is not running; the number started.
    int Load();
    // At least one background plug-in is registered to start automatically.
    static bool AnyRegistered();
    // Shuts each plug-in down (SetCore with none), releases it and unloads its library.
    void Release();
    std::size_t size() const { return running_.size(); }

private:
    struct Running {
        com::CLSID clsid;
        std::unique_ptr<com::ServerLibrary> library; // goes after the plug-in
        com::ComPtr<com::IWMPPluginUI> plugin;
    };
    com::IWMPCore *core_;
    std::vector<Running> running_;
};

} // namespace wmp
