#pragma once
// Song naming and encoding jobs: a kept temporary WAV gets its song's name from the user's
// templates and is handed to the encoder whose command template the fixed INI holds. The
// job runs as one /bin/sh script; media data, tags and file names reach it as positional
// parameters only, and the temporary files are deleted only after the encoder succeeded.
#include "platform/process/process.h"
#include "recorder/encoding/destination.h"
#include "recorder/encoding/encoder_templates.h"
#include "recorder/engine/encoder_watch.h"
#include "recorder/engine/level_pause_state.h"
#include "recorder/engine/recording_flags.h"
#include "recorder/engine/song_data.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace engine {

// Output formats, encoder templates and quality lists are shared with the offline encoder.
using encoding::EncoderTemplates;
using encoding::LoadEncoderTemplates;
using enum encoding::EncoderFormat;
using encoding::kEncoderCount;

// The user settings naming and encoding read (user INI [Options] and the source's settings).
struct EncodeSettings {
    QString MusicFileTemplate[2] = {QStringLiteral("yymmddhhnnss"), QStringLiteral("%Artist% - %Title%")};
    QString MusicFolderTemplate = QStringLiteral("%Genre%");
    bool UseMusicSubfolder = true;
    bool AutoExclude = false;
    bool EncodeOffline = false;
    bool Normalize = false;
    bool DelTemp = false;
    int Encoder = WAV44;
    int MP3Quality = 5;
    int OggVorbisQuality = 5;
    int WMA44Quality = 2;
    int WMA48Quality = 2;
};

// What EncodeFile needs of the main window.
class EncodeHost {
public:
    virtual ~EncodeHost() = default;
    // The main window's AddToWatchList (index 1 = Exclude).
    virtual void AddToWatchList(int index, const QString &song) = 0;
    // Ends the program through its normal shutdown (QuitWhenDone).
    virtual void UnloadMain() = 0;
    // Shows a message of the language file with the error icon.
    virtual void ShowError(int message, const QVariantList &params) = 0;
};

// Replaces, ignoring case and in this order, %Artist% %Title% %Album% %Station% %Genre%
// (the station) and %Source%; each works on the result of the one before.
QString FillTemplate(const QString &templ, const STATIONANDSONGDATA &song, const QString &sourceName);

// Starts a command line hidden, at below-normal priority, in the program folder, without
// waiting. The line is split into words as the command interpreter would ("..." groups);
// no shell is involved. Returns the job (0 when it could not start).
proc::JobId RunCommandLine(const QString &commandLine, int showWindow = 0);

// What EncodeFile did with one song.
struct EncodeResult {
    QString tag;      // the log tag: "WAV44", "MP3 ", ..., "TEMP"; "" when nothing was handed over
    QString name;     // the song's file name (without extension)
    QString tempBase; // the temporary WAV's path without extension
    QString destBase; // the finished song's path without extension
    QString output;   // the file the encoder is to write ("" when unknown)
    proc::JobId job = 0;
    int launchCode = 0; // proc::Started when the job runs
};

// The naming and encoding module: one instance per recorder, on the GUI thread.
class Transfer {
public:
    // pause: the source's settings; fixed-time songs (EndOfSongDetection 2) keep their
    // time-stamp names.
    Transfer(MediaData &media, RecordingFlags &flags, const PauseSettings &pause, EncodeHost &host);

    EncodeSettings settings;
    EncoderTemplates templates;
    QString RecordingFolder; // where the temporary WAVs and covers wait; "" = the recorder's
    long SongCounter = 0;    // songs handed over since start

    // Names the kept recording of WaitingSongData, moves its WAV and cover to that name
    // and starts its encoder (or leaves it for the offline encoder).
    EncodeResult EncodeFile();
    QString FillTemplate(const QString &templ) const;

    // Called on the GUI thread when an encoder job has ended; ok is false when the encoder
    // failed, wrote no output or was stopped (the temporary files then stay). An "ERROR" line
    // naming the WAV kept is logged before it is called.
    std::function<void(const EncodeResult &, bool ok)> jobEnded;

    // The encoder jobs still running ("MP3  Artist - Title", ...), and stopping them: each
    // then ends as failed, with reason in its "ERROR" line.
    QStringList RunningJobs() const { return watch_.Labels(); }
    void StopRunningJobs(const QString &reason) { watch_.StopAll(reason); }

private:
    void NameSong(EncodeResult &r); // the name, subfolder and unique paths; moves the files
    bool StartJob(EncodeResult &r); // false when the job could not be started
    void Watch(const EncodeResult &r);
    int Format() const;
    QString recordingFolder() const;

    encoding::NamePlan destinations_; // the finished songs of jobs still running
    EncoderWatch watch_;              // stops jobs that hang
    MediaData &media_;
    RecordingFlags &flags_;
    const PauseSettings &pause_;
    EncodeHost &host_;
    QObject alive_; // context of the job callbacks; they are dropped with this object
};

} // namespace engine
