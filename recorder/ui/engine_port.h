#pragma once
// What the main window asks of the engine and of the outside world at start-up, while
// options change and at shutdown. The default implementation does what can be done without
// the engine's own objects; the recorder's program installs the engine's implementation and
// tests install doubles that record the calls.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

namespace engine {
class EncoderSearch;
class LevelHistoryList;
} // namespace engine

namespace rec {

struct RecorderContext;
class frmMain;

// The process's status: 1 when the recorder refused to start, 2 when it ran but songs failed
// to encode.
inline constexpr int kExitRefusedToStart = 1;
inline constexpr int kExitSongsNotEncoded = 2;

// Output formats of the encoder option buttons (their index).
enum EncoderFormat : int { WAV44 = 0, MP3 = 1, OggVorbis = 2, WMA44 = 3, WMA48 = 4, WAV48 = 5 };

// The errors and notices remembered during the run and reported at the end.
struct DeferredReport {
    int DeferredError = 0; // message number of the first temporary-file error
    int DeferredErrorCode = 0;
    QString DeferredErrorFile;
    int DeferredInfo = 0;       // message number of a disk-space notice
    QString DeferredErrorSpace; // the free space a disk-full message gives
};

class EnginePort {
public:
    EnginePort();
    virtual ~EnginePort();

    // The window is built (its controls exist, nothing is loaded yet): the engine connects
    // its handlers to the window's controls and timers.
    virtual void Attach(frmMain &window) { (void)window; }
    // A close of the window was accepted: the timers' handlers do nothing from now on.
    virtual void WindowClosing() {}

    // The settings in ctx were loaded or changed by an option control; the engine takes them.
    virtual void SettingsChanged(RecorderContext &ctx) { (void)ctx; }

    virtual void RaisePriority() {}
    // Throws the open temporary recording away (its files are deleted; no song results).
    virtual void DiscardRecording() {}
    // The media-data switch changed: the provider in use is released, and with media data
    // off the no-source provider takes over.
    virtual void MediaDataSwitched(bool on) { (void)on; }
    // Update media data: the provider in use reads its source now and the cover follows.
    virtual void UpdateMediaData() {}
    // The external program behind an encoder format is there (WAV 44.1 kHz always is).
    virtual bool EncoderPresent(int format);
    // Starts the search that EncoderPresent answers from, ahead of its first question;
    // background: its slow part runs at the lowest priority from the start.
    void StartEncoderSearch(bool background = false);
    // Calls done with EncoderPresent(format) as soon as that needs no wait (at once for the
    // formats found by their files; WMA when ffmpeg has answered), never after context is gone.
    virtual void WhenEncoderKnown(int format, QObject *context, std::function<void(bool)> done);
    // Nobody waits for the slow part of the search: it runs at the lowest priority.
    void EncoderSearchInBackground();

    // The check for a newer version; manual: asked for by the user.
    virtual void CheckForUpdate(bool manual) { (void)manual; }

    virtual void MixerTakeSnapshot() {}
    virtual void MixerRestoreSnapshot() {}
    // The mixer settings walk with one of its modes (snapshot, restore, save, load, delete).
    virtual void ProcessMixerSettings(int mode) { (void)mode; }
    // The audio tab's assistants and the device list they work on.
    virtual bool FillInputDevices() { return false; }
    virtual QString AutoSelectInput() { return {}; }
    virtual bool AutoAdjustGain() { return false; }
    virtual int InputDeviceId() const { return 0; }
    // The levels of the last 10 seconds (nullptr without capture).
    virtual const engine::LevelHistoryList *LevelHistory() const { return nullptr; }
    virtual void SaveSoundScheme() {}
    virtual void DisableSoundScheme() {}
    virtual void RestoreSoundScheme() {}

    // Shutdown steps of the engine.
    // Capture stops, and what it captured until now is handled as it would have been.
    virtual void HandOverCapture() {}
    // A cut still waiting for audio after its mark is done now; true when there was one.
    virtual bool FinishPendingCut() { return false; }
    virtual void CloseWavFile() {}
    virtual void CloseWaveIn() {}
    virtual void EncodeFile() {}
    virtual void ReleaseProvider() {}
    // Files that encoder jobs started by this run may still read, and those a failed job
    // or a failed write kept; they stay when the temporary folder is cleared.
    virtual QStringList FilesInUseByEncoders() { return {}; }
    // A song of this run failed to encode (its WAV is kept): the process ends with
    // kExitSongsNotEncoded.
    virtual bool SongsFailedToEncode() const { return false; }
    virtual DeferredReport Deferred() { return {}; }
    // Polls the capture buffers (the multimedia timer's tick).
    virtual void PollWaveInBuffers() {}
    // The base name of the temporary recording in progress ("" when none).
    virtual QString RecordingBaseName() const { return {}; }

    // Starts a user program (the start and stop programs): the parameters are split into
    // arguments, never given to a shell. Returns a shell-execute style code (> 32 = started).
    virtual int StartProgram(const QString &file, const QString &parameters, const QString &folder);

    // The process ends after the shutdown (or at once, for a second instance).
    virtual void EndProcess(int exitCode);

private:
    std::unique_ptr<engine::EncoderSearch> encoders_;
};

} // namespace rec
