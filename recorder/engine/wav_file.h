#pragma once
// The temporary WAV file of the song being recorded: opened at the first audio of a song,
// written by pause detection (silence mode) or the ring writer, closed at the song's end,
// when the trailing pause is trimmed, short or unwanted songs are deleted, kept songs get
// their tag list and the encoder is scheduled, and the recording flags take their next
// state. File errors switch capture to file off; the first one is remembered. A full disk
// keeps it off (DiskFull) until there is space again, and the program goes on. While a file
// grows its data size is rewritten after every second of audio and its RIFF size says "still
// open", so a killed recorder leaves a playable WAV that the next start recognises.
#include "platform/riff/riff_file.h"
#include "recorder/engine/buffer_sink.h"
#include "recorder/engine/capture_state.h"
#include "recorder/engine/deferred_error.h"
#include "recorder/engine/level_pause_state.h"
#include "recorder/engine/recording_flags.h"
#include "recorder/engine/song_data.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace engine {

// Settings the loader fills (INI key names as field names).
struct RecordingSettings {
    std::int32_t IgnoreShortSongs = 35;                          // per source: seconds
    QString MusicFileTemplate1 = QStringLiteral("yymmddhhnnss"); // [Options]: base-name pattern
    bool StoreCoverImage = true;                                 // [Options]
};

// What closing a kept song asks of the windows.
class WavFileEvents {
public:
    virtual ~WavFileEvents() = default;
    // Stores the downloaded cover beside the recording (RecordingFolder/RecordingBaseName.jpg).
    virtual void SaveCoverImage() = 0;
    // Schedules the encoding of the kept song after the encode delay.
    virtual void StartEncodeTimer() = 0;
    // A song still waiting for its encoder is handed over now: the song being kept takes the
    // recorded song's data next.
    virtual void EncodeWaitingSong() {}
    // The level history got a song marker.
    virtual void RedrawHistogram() = 0;
    // The disk of the temporary folder is full: recording has stopped (message 910 with the
    // song kept in file, or 911), the user is told now. space: what the disk still takes.
    virtual void DiskFilled(int message, const QString &file, int code, const QString &space) {
        (void)message, (void)file, (void)code, (void)space;
    }
};

// The largest audio a temporary WAV takes; room is left below the 4 GiB RIFF limit for the
// header and the tags. A song reaching it is closed and recording goes on in a new file.
inline constexpr std::int64_t kMaxWavDataBytes = std::int64_t(0xFFFFFFFFu) - (1 << 20);

// <TempPath>/<program name>: the folder of the temporary WAVs and their covers.
QString RecordingFolder();
// The date written with the pattern, with "_2", "_3", ... appended while a file of that base
// name (any extension) exists in folder.
QString UniqueRecordingBaseName(const QString &folder, const QDateTime &when, const QString &pattern);
// Deletes folder/base.* (the WAV and a cover saved for it).
void DeleteRecordingFiles(const QString &folder, const QString &base);

class WavFile : public BufferSink {
public:
    WavFile(CaptureState &capture, const PauseSettings &pause, const RecordingSettings &settings,
            RecordingFlags &flags, MediaData &media, DeferredErrorState &errors, WavFileEvents &events);

    // Starts a new recording; true also when capture to file is off (no file is opened then).
    bool OpenWavFile();
    // Silence mode: appends the buffer, and with endOfSong closes the song. False only when a
    // file was needed and could not be created.
    bool WriteBufferToWav(const AudioBuffer &buffer, bool endOfSong) override;
    // Ends the current recording (kept and tagged, or deleted). Always true.
    bool CloseWavFile();
    // As CloseWavFile, for a song cut where capture stands (the program ends): it did not
    // end in a pause, so no pause is trimmed off.
    bool CloseWavFileHere();
    // Writes the tag list: parallel ids and UTF-8 values. The result of the first failing call.
    riff::Status WriteInfoChunk(const QStringList &ids, const QStringList &values);
    // Closes the open file unfinished and deletes it and its cover (a recording given up).
    void DiscardWavFile();
    // The next file opened holds the current song even after a pause (a song that was
    // skipped before it began), not the next song that recording waits for.
    void NextFileIsCurrentSong() { afterPause_ = false; }
    // A song change is marked where songs end at cuts: the song after the cut is the one
    // playing now.
    void MarkSongAfterCut() { media_.SongAfterCut = media_.LiveSongData; }
    // The cut is made: the song after it is the song being recorded from now on.
    void BeginSongAfterCut();

    enum class WriteResult { Written, OpenFailed, WriteFailed };
    // Appends a buffer's recorded bytes to the open file (the ring writer's path). A song that
    // would pass MaxDataBytes is closed first and the buffer starts the next file.
    WriteResult WriteAudio(const AudioBuffer &buffer);

    bool IsOpen() const { return WavHandle.isOpen(); }
    // Capture slots (1/20 s) a song must exceed to be kept.
    std::int64_t ShortSongSlots() const { return std::int64_t(settings_.IgnoreShortSongs) * 20; }
    std::uint32_t bufferLength() const; // dwBufferLength of capture slot 0

    QString RecordingBaseName; // base name of the current recording
    QString TempWavFile;       // its full path; "" when no file is open
    std::int64_t WavBytes = 0; // audio bytes in the data chunk so far
    std::int64_t MaxDataBytes = kMaxWavDataBytes;
    // Songs left unfinished by a write error, kept as WAVs for the offline encoder: nothing
    // may delete them.
    QStringList KeptFiles;

private:
    bool silenceMode() const { return pause_.EndOfSongDetection == 0; }
    void closeSong(bool trimPause);
    void keepHeaderTrue();
    void fileError(int error, riff::Status code);
    void diskFull(int message, riff::Status code, const QString &file, const QString &space);
    void endAfterWriteError(riff::Status why);
    void finishUnendedSong();
    void abandonHandle();

    CaptureState &capture_;
    const PauseSettings &pause_;
    const RecordingSettings &settings_;
    RecordingFlags &flags_;
    MediaData &media_;
    DeferredErrorState &errors_;
    WavFileEvents &events_;

    bool afterPause_ = false;      // silence mode: a pause began since the last file was opened
    std::int64_t headerBytes_ = 0; // WavBytes when the data size was last written into the file
    riff::RiffFile WavHandle;
    riff::ChunkInfo riffChunk_, fmtChunk_, dataChunk_;
};

} // namespace engine
