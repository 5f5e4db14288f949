#include "wmp-plugin/host/plugin_set.h"

#include "platform/registry/registry.h"

#include <QDebug>
#include <QtEndian>

namespace wmp {

using namespace com;

namespace {

std::optional<std::uint32_t> Capabilities(const QString &key) {
    const auto v = reg::QueryValue(reg::Hive::LocalMachine, key, QStringLiteral("Capabilities"));
    if (!v || v->type != reg::Type::Dword || v->bytes.size() != 4) return std::nullopt;
    return qFromLittleEndian<quint32>(v->bytes.constData());
}

// The registered background plug-ins that start automatically: their key names and classes.
std::vector<std::pair<QString, Guid>> RegisteredBackgroundPlugins() {
    std::vector<std::pair<QString, Guid>> out;
    for (const QString &name : reg::SubKeys(reg::Hive::LocalMachine, kUIPluginsKey)) {
        const std::optional<Guid> clsid = ParseGuid(name);
        if (!clsid) continue;
        const std::optional<std::uint32_t> caps = Capabilities(kUIPluginsKey + u'\\' + name);
        if (!caps || (*caps & kPluginTypeMask) != kBackgroundPlugin || !(*caps & kStartsAutomatically))
            continue;
        out.emplace_back(name, *clsid);
    }
    return out;
}

} // namespace

bool PluginSet::AnyRegistered() {
    return !RegisteredBackgroundPlugins().empty();
}

int PluginSet::Load() {
    int started = 0;
    for (const auto &[name, clsid] : RegisteredBackgroundPlugins()) {
        if (std::any_of(running_.begin(), running_.end(),
                        [&](const Running &r) { return r.clsid == clsid; }))
            continue;
        Running r{clsid, nullptr, {}};
        QString error;
        const HRESULT hr =
            CreateRegisteredInstance(clsid, IWMPPluginUI::kIid, r.plugin.putVoid(), &r.library, &error);
        if (Failed(hr)) {
            qWarning().noquote() << "sonvale-player-host: plug-in" << name << "not started:" << error;
            continue;
        }
        const HRESULT core = r.plugin->SetCore(core_);
        if (Failed(core))
            qWarning().noquote() << "sonvale-player-host: plug-in" << name << "refused the core, code"
                                 << QStringLiteral("0x%1").arg(std::uint32_t(core), 8, 16, QLatin1Char('0'));
        qInfo().noquote() << "sonvale-player-host: plug-in" << name << "started from" << r.library->path();
        running_.push_back(std::move(r));
        ++started;
    }
    return started;
}

void PluginSet::Release() {
    for (Running &r : running_) {
        r.plugin->SetCore(nullptr);
        r.plugin.reset();
        r.library.reset();
    }
    if (!running_.empty()) qInfo().noquote() << "sonvale-player-host: plug-ins released";
    running_.clear();
}

} // namespace wmp
