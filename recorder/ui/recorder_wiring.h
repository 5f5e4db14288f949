#pragma once
// Wires the recorder's parts to the main window: it owns the capture device, pause detection,
// the ring writer, the temporary WAV, naming and encoding, the providers and the supervisor with
// the recording controls, and Attach connects them to the window's controls and timers.
#include "platform/desktop/desktop.h"
#include "recorder/engine/audio_writer.h"
#include "recorder/engine/auto_input.h"
#include "recorder/engine/level_pause.h"
#include "recorder/engine/mixer_settings.h"
#include "recorder/engine/mm_timer.h"
#include "recorder/engine/transfer.h"
#include "recorder/engine/watch_lists.h"
#include "recorder/engine/wav_file.h"
#include "recorder/engine/wave_in.h"
#include "recorder/providers/current_provider.h"
#include "recorder/providers/provider_host.h"
#include "recorder/providers/window_tree_lookup.h"
#include "recorder/ui/engine_port.h"
#include "recorder/control/engine_calls.h"
#include "recorder/control/free_space.h"
#include "recorder/control/provider_factory.h"
#include "recorder/control/recording_controls.h"
#include "recorder/control/supervisor.h"
#include "recorder/ui/update_request.h"
#include "recorder/ui/window_views.h"

#include <memory>

namespace rec {

class RecorderWiring : public EnginePort,
                       public engine::EncodeHost,
                       public engine::WavFileEvents,
                       public providers::ProviderHost,
                       public engine::AutoInputHost {
public:
    // devices: the capture devices offered (the system's by default).
    explicit RecorderWiring(RecorderContext &ctx, audio::DeviceCatalog &devices = audio::SystemDevices());
    ~RecorderWiring() override;

    // EnginePort
    void Attach(frmMain &window) override;
    void WindowClosing() override;
    void SettingsChanged(RecorderContext &ctx) override;
    void RaisePriority() override;
    void DiscardRecording() override;
    void MediaDataSwitched(bool on) override;
    // The system sounds, silenced while recording when the option is set.
    void SaveSoundScheme() override;
    void DisableSoundScheme() override;
    void RestoreSoundScheme() override;
    void HandOverCapture() override;
    bool FinishPendingCut() override;
    // The song in progress gets what the ring still holds, then it is closed where it stands.
    void CloseWavFile() override;
    void CloseWaveIn() override;
    void EncodeFile() override;
    void ReleaseProvider() override;
    void UpdateMediaData() override;
    QStringList FilesInUseByEncoders() override;
    bool SongsFailedToEncode() const override { return failedEncodings_ > 0; }
    DeferredReport Deferred() override;
    void MixerTakeSnapshot() override { mixer_.ProcessMixerSettings(engine::MixerTakeSnapshot); }
    void MixerRestoreSnapshot() override { mixer_.ProcessMixerSettings(engine::MixerRestoreSnapshot); }
    void ProcessMixerSettings(int mode) override;
    bool FillInputDevices() override { return waveIn_.FillInputDevices(); }
    QString AutoSelectInput() override { return autoInput_.AutoSelectInput(); }
    bool AutoAdjustGain() override { return autoInput_.AutoAdjustGain(); }
    int InputDeviceId() const override { return capture_.InputDeviceId; }
    const engine::LevelHistoryList *LevelHistory() const override { return &capture_.LevelHistory; }
    QString RecordingBaseName() const override { return wav_.RecordingBaseName; }
    void PollWaveInBuffers() override { waveIn_.PollWaveInBuffers(); }
    void CheckForUpdate(bool manual) override { update_.CheckForUpdate(manual); }

    // EncodeHost
    void AddToWatchList(int index, const QString &song) override;
    void UnloadMain() override;
    void ShowError(int message, const QVariantList &params) override;

    // WavFileEvents
    void SaveCoverImage() override;
    void StartEncodeTimer() override;
    void EncodeWaitingSong() override;
    void RedrawHistogram() override { ctx_.RedrawHistogram = true; }
    void DiskFilled(int message, const QString &file, int code, const QString &space) override;

    // ProviderHost
    void LoadSourceSettings(const QString &source) override;
    void LoadMixerSection() override { mixer_.ProcessMixerSettings(engine::MixerLoadSection); }
    void ShowProviderDialog() override;

    // AutoInputHost
    void WaitWithEvents(int ms) override;
    std::int64_t NowMs() override;
    bool ConfirmInput(const QString &name) override;
    QList<audio::DeviceInfo> Devices() override { return waveIn_.devices(); }
    bool OpenWaveIn(int deviceId) override;
    bool DeviceOpen() override { return capture_.WaveInHandle != 0; }

    // cmbInputDevices Click: closes the open device and opens the chosen one.
    void cmbInputDevices_Click();

    // Another source of media data (tests); set before the window is built.
    void SetProviderFactory(ProviderFactory &factory) { providerFactory_ = &factory; }
    providers::ProviderContext &providerContext() { return providerContext_; }

    engine::WaveIn &waveIn() { return waveIn_; }
    engine::CaptureState &capture() { return capture_; }
    engine::modMixer &mixer() { return mixer_; }
    engine::AutoInput &autoInput() { return autoInput_; }
    Supervisor *supervisor() { return supervisor_.get(); }

private:
    void connectRecordingFrame();
    void jobEnded(const engine::EncodeResult &result, bool ok);
    void endWhenDone();
    void waitForEncoders();
    void supervisorTick();
    void handOverTick();

    RecorderContext &ctx_;
    frmMain *window_ = nullptr;
    bool ticking_ = false; // a supervisor tick is running
    engine::DeferredErrorState errors_;
    engine::RecordingSettings recording_;
    engine::CutSettings cut_;
    engine::CaptureState capture_;
    engine::WavFile wav_;
    engine::LevelPause levels_;
    engine::mmTimer mmTimer_;
    WaveInWindowView waveInView_;
    engine::WaveIn waveIn_;
    engine::CatalogMixers mixers_;
    engine::modMixer mixer_;
    engine::AutoInput autoInput_;
    engine::AudioWriter writer_;
    engine::Transfer transfer_;
    RecorderEngineCalls calls_;
    providers::ProviderContext providerContext_;
    std::unique_ptr<desktop::Desktop> desktop_; // the windows the web-page provider searches
    desktop::WindowSource *ownBrowser_ = nullptr; // the attached window's station browser
    providers::WindowTreeLookup windows_;       // where the Media Player provider looks
    RecorderProviders providers_;
    ProviderFactory *providerFactory_ = &providers_;
    UpdateRequest update_;
    StorageFreeSpace freeSpace_;
    providers::CurrentProviderSlot provider_;
    std::unique_ptr<SupervisorWindowView> view_;
    std::unique_ptr<Supervisor> supervisor_;
    std::unique_ptr<RecordingControls> controls_;
    QStringList jobFiles_;  // the temporary WAVs and covers of the encoder jobs still running
    QStringList keptFiles_; // those of jobs that failed: the log says they are kept
    int runningJobs_ = 0;
    int failedEncodings_ = 0;         // jobs of this run that failed or were stopped
    bool encoderWaitStarted_ = false; // the run waits for its last encoders
    bool closing_ = false;
    bool templatesLoaded_ = false;
    bool providerDialogPending_ = false; // the take-over dialog is about to open or open
};

} // namespace rec
