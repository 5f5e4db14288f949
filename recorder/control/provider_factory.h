#pragma once
// The providers the supervisor tries, in turn, while no source is identified. Each call puts
// a new provider into the slot; the slot builds it before it releases the one before.
#include "recorder/providers/current_provider.h"
#include "recorder/providers/provider_context.h"
#include "recorder/providers/provider_msie.h"
#include "recorder/providers/provider_wmp.h"

namespace rec {

class ProviderFactory {
public:
    virtual ~ProviderFactory() = default;
    virtual void NewWebPageProvider(providers::CurrentProviderSlot &slot) = 0;
    virtual void NewMediaPlayerProvider(providers::CurrentProviderSlot &slot) = 0;
    virtual void NewNoSourceProvider(providers::CurrentProviderSlot &slot) = 0;
};

// The no-source provider alone: the web-page and Media Player steps leave the slot as it is
// until those providers are given to the program.
class NoSourceProviders : public ProviderFactory {
public:
    explicit NoSourceProviders(providers::ProviderContext &ctx) : ctx_(ctx) {}
    void NewWebPageProvider(providers::CurrentProviderSlot &) override {}
    void NewMediaPlayerProvider(providers::CurrentProviderSlot &) override {}
    void NewNoSourceProvider(providers::CurrentProviderSlot &slot) override {
        slot.Replace<providers::clsProvider>(ctx_);
    }

private:
    providers::ProviderContext &ctx_;
};

// The recorder's providers: the web-page provider on the desktop's windows, the Media Player
// provider looking for the player's window there, then the no-source provider.
class RecorderProviders : public NoSourceProviders {
public:
    RecorderProviders(providers::ProviderContext &ctx, providers::WebPageEnvironment web,
                      providers::WindowLookup &windows)
        : NoSourceProviders(ctx), ctx_(ctx), web_(std::move(web)), windows_(windows) {}
    void NewWebPageProvider(providers::CurrentProviderSlot &slot) override {
        slot.Replace<providers::clsProviderMSIE>(ctx_, web_);
    }
    void NewMediaPlayerProvider(providers::CurrentProviderSlot &slot) override {
        slot.Replace<providers::clsProviderWMP>(ctx_, windows_);
    }

private:
    providers::ProviderContext &ctx_;
    providers::WebPageEnvironment web_;
    providers::WindowLookup &windows_;
};

} // namespace rec
