#include "wmp-plugin/plugin/media_player_plugin.h"

#include "wmp-plugin/plugin/player_data.h"

namespace wmp {

using namespace com;

Module &PluginModule() {
    static Module module;
    return module;
}

MediaPlayerPlugin::MediaPlayerPlugin() : live_(PluginModule()) {}

void *MediaPlayerPlugin::Interface(const IID &iid) {
    if (iid == IUnknown::kIid || iid == IWMPEvents::kIid) return static_cast<IWMPEvents *>(this);
    if (iid == IWMPPluginUI::kIid) return static_cast<IWMPPluginUI *>(this);
    return nullptr;
}

void MediaPlayerPlugin::Constructed() {
    WriteStatus(QStringLiteral("Loaded"));
}

void MediaPlayerPlugin::Releasing() {
    WriteStatus(QStringLiteral("Unloaded"));
    ReleaseCore();
}

void MediaPlayerPlugin::PlayStateChange(std::int32_t newState) {
    switch (newState) {
    case wmppsUndefined:
    case wmppsStopped:
    case wmppsPaused:
        WriteStatus(StateWord(newState));
        break;
    case wmppsPlaying:
        WriteStatus(StateWord(newState));
        PublishMediaData();
        break;
    default:
        break;
    }
}

HRESULT MediaPlayerPlugin::SetCore(IWMPCore *core) {
    ReleaseCore();
    if (!core) return S_OK;
    Core = core;
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = core->QueryInterface(IConnectionPointContainer::kIid, container.putVoid());
    if (Failed(hr)) return hr;
    hr = container->FindConnectionPoint(IWMPEvents::kIid, ConnectionPoint.put());
    if (Failed(hr)) return hr;
    hr = ConnectionPoint->Advise(static_cast<IWMPEvents *>(this), &Cookie);
    if (Succeeded(hr) && Cookie != 0) {
        PublishMediaData();
    } else {
        Cookie = 0;
        ConnectionPoint.reset();
    }
    return hr;
}

HRESULT MediaPlayerPlugin::GetProperty(const char16_t *, Variant *result) {
    return result ? E_NOTIMPL : E_POINTER;
}

void MediaPlayerPlugin::PublishMediaData() {
    if (!Core) return;
    ComPtr<IWMPMedia> media;
    if (Failed(Core->get_currentMedia(media.put())) || !media) return;
    std::int32_t state = wmppsUndefined;
    Core->get_playState(&state);
    QStringList texts;
    for (const Attribute &a : kAttributes) {
        Bstr name(QString::fromUtf16(a.media));
        Bstr value;
        texts << (Succeeded(media->getItemInfo(name.get(), value.put())) ? FitToBuffer(value.text())
                                                                         : QString());
    }
    WritePlayerData(StateWord(state), texts);
}

void MediaPlayerPlugin::ReleaseCore() {
    if (ConnectionPoint) {
        if (Cookie != 0) {
            ConnectionPoint->Unadvise(Cookie);
            Cookie = 0;
        }
        ConnectionPoint.reset();
    }
    Core.reset();
}

} // namespace wmp
