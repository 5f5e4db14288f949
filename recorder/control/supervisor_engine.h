#pragma once
// The engine procedures the supervisor and the recording controls call: the device list,
// the temporary WAV file, the ring writer, the exclude list and the encoding job.
#include <QString>

namespace rec {

class SupervisorEngine {
public:
    virtual ~SupervisorEngine() = default;
    // Lists the capture devices into cmbInputDevices and opens the chosen one; false when no
    // usable device was found (its message has been shown).
    virtual bool FillInputDevices() = 0;
    // Moves audio from the ring into the temporary WAV, cutting at a pending mark; force
    // cuts at once. False only when a needed file could not be created.
    virtual bool WriteAudioBuffers(bool force) = 0;
    // A song change at the newest captured audio: AudioMarkIndex := AudioWriteIndex and
    // CutPending, for the ring writer to cut there.
    virtual void MarkSongChange() = 0;
    // Handles the audio the device has captured and not yet handed over, so that what is
    // read next (a media-data change) meets the capture where the programme is.
    virtual void CatchUpCapture() {}
    // Nothing captured so far goes into a file: AudioReadIndex := AudioWriteIndex.
    virtual void RestartAtNewest() = 0;
    // Ends the current recording (kept or deleted by the recording flags).
    virtual bool CloseWavFile() = 0;
    virtual bool IsWavOpen() const = 0;
    // The open temporary WAV ("" when none).
    virtual QString WavFileName() const { return {}; }
    // Closes the open temporary WAV unfinished and deletes it and its cover.
    virtual void DiscardWavFile() = 0;
    // The current song matches the exclude list. May throw on a malformed pattern.
    virtual bool IsSongExcluded() = 0;
    // The song found on the exclude list has not begun yet (a pause runs): the next song to
    // open is that one, not the next song that recording waits for.
    virtual void ExcludedSongOpensNext() {}
    // Names, moves and encodes the kept song. May throw.
    virtual void EncodeFile() = 0;
    // The disk of the temporary folder has room again: capture to file is on again and the
    // next file holds the next song; nothing captured while the disk was full is written.
    virtual void ResumeAfterDiskFull() {}
};

} // namespace rec
