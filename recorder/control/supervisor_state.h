#pragma once
// What the supervisor keeps for the whole run (all 0 or false at start).
#include <QString>

#include <cstdint>

namespace rec {

struct SupervisorState {
    std::int32_t SupervisorTicks = 0;      // processed ticks so far
    std::int64_t FirstTickMs = -1;         // monotonic time of the first tick
    std::int64_t LastSecond = -1;          // supervisor second of the last processed tick
    std::int16_t SecondsSinceChange = 0;   // processed ticks since SongChanged was consumed
    bool Latched = false;                  // the song's media data went into RecordedSongData
    std::int16_t SecondsSinceTakeOver = 0; // processed ticks since they went there
    bool SongChangeSeen = false;           // a song change was handled since the start
    bool ExcludedThisSong = false;         // the exclude list stopped the recording of this song
    std::int16_t TrayState = 0;            // 0 idle, 1 recording, 2 waiting, as last shown
    bool SilenceReported = false;          // the current silence was shown and logged
    bool SilenceEndedRecording = false;    // the quit-after-silence step ran for this silence
    std::int16_t MinutePhase = 0;          // processed ticks modulo 60
    std::int32_t FixedTimeCount = 0;       // processed ticks since the last fixed-time cut

    // The disk-space notice (833, 834, 835) logged and shown at exit; 0 = none.
    int DeferredInfo = 0;
};

} // namespace rec
