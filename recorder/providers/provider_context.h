#pragma once
// The globals a provider reads and writes, and the program it calls.
#include "recorder/engine/level_pause_state.h"
#include "recorder/engine/recording_flags.h"
#include "recorder/engine/song_data.h"
#include "recorder/providers/provider_host.h"

namespace providers {

struct ProviderContext {
    engine::MediaData &media;
    engine::LevelState &level;     // PauseDetectionMode
    engine::RecordingFlags &flags; // CaptureToFile
    ProviderHost &host;
};

} // namespace providers
