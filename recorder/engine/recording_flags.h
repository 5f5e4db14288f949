#pragma once
// The recording flags: set by the recording controls and the supervisor, acted on by the
// engine at every song end.
namespace engine {

struct RecordingFlags {
    bool RecordNow = false;         // a closed song is kept only while set
    bool StartWithNextSong = false; // becomes RecordNow when a song that was not kept ends
    bool StopAtEndOfSong = false;   // at the next song end: clears itself and RecordNow
    bool QuitWhenDone = false;      // the program ends after the current song
    bool QuitRequested = false;     // capture to file stops at a song end without RecordNow
    bool CaptureToFile = false;     // temporary WAV files are opened and written
    bool CutPending = false;        // a cut at AudioMarkIndex waits for the ring writer
    // The disk of the temporary folder was found full: capture to file stays off until a
    // minute check finds space again or the user switches recording on.
    bool DiskFull = false;
    // The silence supervision set the song being written to wait for the next song: that song
    // is not kept at its end, but a signal ending the program keeps it (cleared at its end).
    bool SongWaitsAfterSilence = false;

    // What switches capture to file on again (a new source, sound after a silence) leaves it
    // off while the disk is full.
    void SwitchCaptureToFileOn() { CaptureToFile = !DiskFull; }

    // A signal ends the program: the song in progress is kept as far as it got, also one that
    // a silence set to wait for the next song (while recording still waits so).
    void KeepSongInProgress() {
        if (!SongWaitsAfterSilence || RecordNow || !StartWithNextSong) return;
        RecordNow = true;
        StartWithNextSong = false;
    }
};

} // namespace engine
