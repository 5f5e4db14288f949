#pragma once
// The Media Player provider: reads what the player plug-in publishes in the registry, and
// judges by the player's main window whether the player runs.
#include "recorder/providers/provider.h"
#include "recorder/providers/window_lookup.h"

namespace providers {

inline const QString kMediaPlayerSource = QStringLiteral("Windows Media Player");

class clsProviderWMP : public clsProvider {
public:
    // Takes up the source "Windows Media Player" when the player's window is open.
    clsProviderWMP(ProviderContext &ctx, WindowLookup &windows);
    ~clsProviderWMP() override;

    void GetStationData() override;
    void GetSongData() override;
    bool RestartRadio() override { return false; }

private:
    bool ReadPlayerData();
    bool PlayerWindowFound();

    WindowLookup &windows_;
};

} // namespace providers
