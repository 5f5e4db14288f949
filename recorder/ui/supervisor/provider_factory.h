#pragma once
// The providers the supervisor tries, in turn, while no source is identified. Each call puts
// a new provider into the slot; the slot builds it before it releases the one before.
#include "recorder/providers/current_provider.h"
#include "recorder/providers/provider_context.h"
#include "recorder/providers/provider_wmp.h"

namespace rec {

class ProviderFactory {
public:
    virtual ~ProviderFactory() = default;
    virtual void NewWebPageProvider(providers::CurrentProviderSlot &slot) = 0;
    virtual void NewMediaPlayerProvider(providers::CurrentProviderSlot &slot) = 0;
    virtual void NewNoSourceProvider(providers::CurrentProviderSlot &slot) = 0;
};

// The Media Player provider, looking for the player's window among windows, and the
// no-source provider; the web-page step leaves the slot as it is until that provider is
// given to the program.
class NoSourceProviders : public ProviderFactory {
public:
    NoSourceProviders(providers::ProviderContext &ctx, providers::WindowLookup &windows)
        : ctx_(ctx), windows_(windows) {}
    void NewWebPageProvider(providers::CurrentProviderSlot &) override {}
    void NewMediaPlayerProvider(providers::CurrentProviderSlot &slot) override {
        slot.Replace<providers::clsProviderWMP>(ctx_, windows_);
    }
    void NewNoSourceProvider(providers::CurrentProviderSlot &slot) override {
        slot.Replace<providers::clsProvider>(ctx_);
    }

private:
    providers::ProviderContext &ctx_;
    providers::WindowLookup &windows_;
};

} // namespace rec
