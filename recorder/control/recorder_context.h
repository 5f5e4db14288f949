#pragma once
// Everything the main window shares with the engine: the settings globals of the engine
// layers and of the recorder, and the process-wide values of the main window.
#include "platform/shell/folders.h"
#include "recorder/engine/capture_state.h"
#include "recorder/engine/level_pause_state.h"
#include "recorder/engine/recording_flags.h"
#include "recorder/engine/song_data.h"
#include "recorder/engine/watch_lists.h"
#include "recorder/control/recorder_settings.h"

namespace rec {

struct RecorderContext {
    RecorderSettings settings;
    engine::CaptureSettings capture;
    engine::PauseSettings pause;
    engine::LevelState level;
    engine::MediaData media;
    engine::RecordingFlags flags;
    engine::WatchListSet watchLists; // one copy for the engine and the watch-list tabs

    QString ProgramFolder = shell::ProgramFolder(); // templates, fixed INI, language files
    bool UpdateSwitch = false;                      // "-update"
    bool AssistantActive = false;                   // the help window runs as assistant
    bool RedrawHistogram = false;                   // the level histogram is to be drawn anew
    QString LastSourceSection;                      // the source whose settings were loaded last
    std::int32_t HistogramMin = 32768;              // smallest and largest level of the histogram
    std::int32_t HistogramMax = 0;                  // as last drawn (markers skipped)
};

} // namespace rec
