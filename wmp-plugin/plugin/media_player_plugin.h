#pragma once
// The background plug-in the player host loads: it follows the core's play state and
// publishes the current media item for the recorder (player_data.h).
#include "platform/com/com_ptr.h"
#include "platform/com/module.h"
#include "platform/com/object.h"
#include "platform/com/player_interfaces.h"

namespace wmp {

inline constexpr com::CLSID kPluginClsid = com::Guid::From("4DB2DDEA-226A-4791-9F22-D293B7105258");

// The library's module: its live objects and server locks.
com::Module &PluginModule();

class MediaPlayerPlugin : public com::IWMPEvents, public com::IWMPPluginUI, public com::ObjectRoot {
public:
    MediaPlayerPlugin();

    // IWMPEvents
    void PlayStateChange(std::int32_t newState) override;

    // IWMPPluginUI
    com::HRESULT SetCore(com::IWMPCore *core) override;
    com::HRESULT Create(void *, void **) override { return com::E_NOTIMPL; }
    com::HRESULT Destroy() override { return com::E_NOTIMPL; }
    com::HRESULT DisplayPropertyPage(void *) override { return com::E_NOTIMPL; }
    com::HRESULT GetProperty(const char16_t *name, com::Variant *result) override;
    com::HRESULT SetProperty(const char16_t *, const com::Variant *) override { return com::E_NOTIMPL; }
    com::HRESULT TranslateAccelerator(void *) override { return com::E_NOTIMPL; }

protected:
    void *Interface(const com::IID &iid) override;
    void Constructed() override;
    void Releasing() override;

private:
    void PublishMediaData();
    void ReleaseCore();

    com::ModuleLock live_;
    com::ComPtr<com::IWMPCore> Core;
    com::ComPtr<com::IConnectionPoint> ConnectionPoint;
    std::uint32_t Cookie = 0;
};

} // namespace wmp
