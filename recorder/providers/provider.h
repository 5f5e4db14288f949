#pragma once
// The provider interface, and the provider used while no source is identified. Providers
// that find a source derive from clsProvider through its protected constructor; a provider
// does its detection in its constructor and reports the outcome only through SourceName.
#include "recorder/providers/provider_context.h"

namespace providers {

class clsProvider {
public:
    // The no-source provider: clears the media data, names the source "NoStationData",
    // switches pause detection and capture to file on and loads that source's settings.
    explicit clsProvider(ProviderContext &ctx);
    virtual ~clsProvider() = default;
    clsProvider(const clsProvider &) = delete;
    clsProvider &operator=(const clsProvider &) = delete;

    // Reads the source again into LiveSongData's six texts and SourceName.
    virtual void GetStationData() {}
    // Refreshes only Artist, Song, Album and Cover.
    virtual void GetSongData() {}
    // Asks the source to play again; true unless the request failed.
    virtual bool RestartRadio() { return false; }

protected:
    struct SourceProvider {};
    // What every provider's construction starts with: LiveSongData and RecordedSongData
    // cleared, pause detection on, capture to file on.
    clsProvider(ProviderContext &ctx, SourceProvider);

    ProviderContext &ctx_;
};

} // namespace providers
