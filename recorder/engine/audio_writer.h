#pragma once
// Writes the audio ring into the temporary WAV with a delay, and cuts songs near a marked
// song change: at the quietest stretch in a window around the mark, or by copying the
// window into both songs. Used when song ends come from media-data changes or a fixed time.
//
// The ring indices of CaptureState are followed as 64-bit sequence numbers, so audio that
// was overwritten before it could be written (an overrun), or a mark whose audio is gone,
// is noticed: it is logged and never written into a song as old audio.
#include "recorder/engine/capture_state.h"
#include "recorder/engine/level_pause_state.h"
#include "recorder/engine/recording_flags.h"
#include "recorder/engine/wav_file.h"

#include <cstdint>

namespace engine {

// Per-source settings the loader fills (INI key names as field names).
struct CutSettings {
    std::int32_t EndOfSongThreshold0 = 3000; // ms searched before the mark
    std::int32_t EndOfSongThreshold1 = 3000; // ms searched after the mark
    bool DuplicatepartOfSong = false;        // copy the window into both songs
};

class AudioWriter {
public:
    static constexpr int kFlushThreshold = 200; // unwritten slots that start a flush
    static constexpr int kKeptUnwritten = 100;  // newest slots a flush leaves for a later cut
    static constexpr int kLapMargin = 20;       // free slots at which KeepUp writes

    AudioWriter(CaptureState &capture, const PauseSettings &pause, const CutSettings &cut,
                RecordingFlags &flags, WavFile &wav);

    // Called once a second (force false) and when a fixed-time recording is stopped (force
    // true: the cut happens at once). False only when a file was needed and could not be
    // created.
    bool WriteAudioBuffers(bool force);
    // Called after each buffer enters the ring: writes what would otherwise be overwritten
    // before the next call, and makes a cut as soon as its window is captured. So a burst of
    // audio (capture catching up after a stall) never laps the ring, and the look-back a cut
    // needs (T0 slots before the mark, T1 after it) stays in the ring.
    void KeepUp();
    // The program ends: everything the ring holds past the read position goes into the
    // song being written (a file is opened for it when needed); not a song whose audio of
    // its own, past what the song closed by the last cut holds, is too short to keep. A
    // pending cut is done first by the caller (WriteAudioBuffers(true)). False only when a
    // needed file could not be created.
    bool WriteRemaining();
    // A song change now: AudioMarkIndex := AudioWriteIndex and CutPending. A pending cut
    // whose window is captured is made first; one still waiting for its window gives way to
    // this mark (a title that changed again at once).
    void MarkSongChange();
    // A timed recording restarts: nothing captured so far is written (AudioReadIndex :=
    // AudioWriteIndex).
    void RestartAtNewest();
    // Capture to file goes on after a full disk with the song that begins next (inPause: a
    // pause runs now, so the next sound is that song): nothing captured while the disk was
    // full is written, and a cut marked meanwhile is given up, the song after it playing now.
    void ResumeAfterDiskFull(bool inPause);
    // The ring was created anew (the device was opened): positions start again.
    void RingReset() { resync_ = true; }
    // Follows AudioWriteIndex by the ring's append count, so even whole laps between two
    // calls are seen (indices moved without appends, as some callers do, count by distance);
    // WriteAudioBuffers, MarkSongChange and RestartAtNewest call it.
    void Observe() { sync(); }

    // Slots lost to overruns since start.
    std::uint64_t LostSlots = 0;
    // The sequence numbers behind AudioWriteIndex, AudioReadIndex and AudioMarkIndex.
    std::int64_t writeSequence() const { return write_; }
    std::int64_t readSequence() const { return read_; }
    std::int64_t markSequence() const { return mark_; }

private:
    int ringSize() const { return int(capture_.AudioRing.size()); }
    int slot(std::int64_t seq) const { return int(seq % ringSize()); }
    std::int32_t level(std::int64_t seq) const;
    void sync();
    void publish();
    void dropOverwritten();
    // Writes slots [read_, end); false after a failure (already recorded).
    enum class Run { Done, OpenFailed, WriteFailed };
    Run writeUpTo(std::int64_t end);
    bool steadyFlush();
    bool cut(bool force);

    CaptureState &capture_;
    const PauseSettings &pause_;
    const CutSettings &cut_;
    RecordingFlags &flags_;
    WavFile &wav_;

    std::int64_t write_ = 0, read_ = 0, mark_ = 0;
    int lastSize_ = 0, lastWrite_ = 0;
    std::uint64_t lastAppends_ = 0;
    bool resync_ = true;
    bool overrunLogged_ = false;
    // The slot after the last one the song closed by the last cut holds (0: none since the
    // positions started): a stretch copied into both songs ends there.
    std::int64_t closedUpTo_ = 0;
};

} // namespace engine
