#include "recorder/ui/recorder_wiring.h"

#include "base/clock.h"
#include "base/convert.h"
#include "framework/forms/focus_events.h"
#include "framework/forms/user_interaction.h"
#include "framework/forms/vb_controls.h"
#include "framework/hardcore_tools.h"
#include "framework/localizer.h"
#include "framework/log.h"
#include "framework/sound_scheme.h"
#include "platform/ini/ini.h"
#include "recorder/ui/after_tick_boxes.h"
#include "recorder/ui/dlg_provider.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/source_settings.h"
#include "recorder/ui/station_browser.h"
#include "recorder/ui/windows/frm_cover_buttons.h"
#include "recorder/ui/windows/small_windows.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace rec {

using namespace fw::forms;

RecorderWiring::RecorderWiring(RecorderContext &ctx, audio::DeviceCatalog &devices)
    : ctx_(ctx), wav_(capture_, ctx.pause, recording_, ctx.flags, ctx.media, errors_, *this),
      levels_(capture_, ctx.pause, ctx.level, wav_),
      waveIn_(ctx.capture, capture_, levels_, waveInView_, mmTimer_, devices),
      mixers_(devices, [this] { return waveIn_.devices(); }),
      mixer_(mixers_, ctx.settings.UserIniFile, ctx.media),
      autoInput_(*this, mixer_, ctx.pause, ctx.level, capture_, fw::IsVista()),
      writer_(capture_, ctx.pause, cut_, ctx.flags, wav_), transfer_(ctx.media, ctx.flags, ctx.pause, *this),
      calls_(ctx, waveIn_, writer_, wav_, ctx.watchLists, transfer_), providerContext_{ctx.media, ctx.level,
                                                                                       ctx.flags, *this},
      desktop_(desktop::Desktop::FromEnvironment({})), windows_(*desktop_),
      providers_(providerContext_,
                 providers::WebPageEnvironment{*desktop_, ctx.ProgramFolder + QStringLiteral("/MSIE.ini")},
                 windows_) {
    transfer_.jobEnded = [this](const engine::EncodeResult &r, bool ok) { jobEnded(r, ok); };
    calls_.encoded = [this](const engine::EncodeResult &r) {
        if (r.job == 0) return;
        ++runningJobs_;
        jobFiles_ << r.tempBase + QStringLiteral(".wav") << r.tempBase + QStringLiteral(".jpg");
    };
    // Polling by mmTimer (method 2) is the only one that needs its Timer event delivered.
    QObject::connect(&mmTimer_, &engine::mmTimer::Timer, &mmTimer_, [this] {
        if (ctx_.capture.PollRecordingBuffers == 2) waveIn_.PollWaveInBuffers();
    });
}

RecorderWiring::~RecorderWiring() = default;

void RecorderWiring::Attach(frmMain &w) {
    window_ = &w;
    // Delay, Interval, Resolution: the first poll 150 ms after capture switches it on.
    mmTimer_.setDelay(150);
    mmTimer_.setInterval(50);
    mmTimer_.setResolution(1);
    w.mmTimer = &mmTimer_;
    waveInView_.Attach(w);
    view_ = std::make_unique<SupervisorWindowView>(w);
    supervisor_ =
        std::make_unique<Supervisor>(ctx_, capture_, provider_, *view_,
                                     SupervisorServices{calls_, *providerFactory_, update_, freeSpace_});
    controls_ = std::make_unique<RecordingControls>(ctx_, *view_, calls_, supervisor_->state());

    QObject::connect(w.tmr1Second, &QTimer::timeout, &w, [this] { supervisorTick(); });
    waveIn_.setHandOverHook([this] { handOverTick(); });
    // What a burst of captured audio brings reaches the song as it arrives.
    waveIn_.setBufferHook([this] { writer_.KeepUp(); });
    QObject::connect(w.tmrGetMediaData, &QTimer::timeout, &w,
                     [this] { supervisor_->tmrGetMediaData_Timer(); });
    QObject::connect(w.tmrEncodeFile, &QTimer::timeout, &w, [this] { supervisor_->tmrEncodeFile_Timer(); });
    connectRecordingFrame();
    // A window attached earlier is gone with its station browser: never list that browser again.
    if (ownBrowser_) desktop_->RemoveOwnWindows(ownBrowser_);
    ownBrowser_ = w.stationBrowser;
    if (ownBrowser_) desktop_->AddOwnWindows(ownBrowser_);
    OnClick(w.cmbInputDevices, [this] { cmbInputDevices_Click(); });
    // Until a device is open nothing can be recorded.
    w.chkStartStop[0]->setEnabled(false);
    w.chkStartStop[1]->setEnabled(false);
}

void RecorderWiring::connectRecordingFrame() {
    frmMain &w = *window_;
    for (int i = 0; i < 2; ++i) {
        OnClick(w.chkStartStop[i], [this, i] { controls_->chkStartStop_Click(i); });
        OnClick(w.chkStopRecording[i], [this, i] { controls_->chkStopRecording_Click(i); });
    }
    OnValidate(w.txtRecordingPeriod,
               [this](bool &cancel) { cancel = controls_->txtRecordingPeriod_Validate(); });
    QObject::connect(w.cmdStartStop, &QPushButton::clicked, &w, [this] { controls_->cmdStartStop_Click(); });
    QObject::connect(w.cmdQuickRecord, &QPushButton::clicked, &w,
                     [this] { controls_->cmdQuickRecord_Click(); });
    QObject::connect(w.cmdSkipThisRecording, &QPushButton::clicked, &w,
                     [this] { controls_->cmdSkipThisRecording_Click(); });
}

void RecorderWiring::UpdateMediaData() {
    if (provider_) provider_->GetStationData();
    if (view_) view_->LoadCoverImage(ctx_.media.LiveSongData.Cover);
}

void RecorderWiring::SaveSoundScheme() {
    fw::SaveSoundScheme();
}

void RecorderWiring::DisableSoundScheme() {
    fw::DisableSoundScheme();
}

void RecorderWiring::RestoreSoundScheme() {
    fw::RestoreSoundScheme();
}

void RecorderWiring::WindowClosing() {
    closing_ = true;
    if (supervisor_) supervisor_->Stop();
}

void RecorderWiring::cmbInputDevices_Click() {
    frmMain &w = *window_;
    if (capture_.WaveInHandle != 0) {
        waveIn_.CloseWaveIn();
        w.chkStartStop[0]->setEnabled(false);
        w.chkStartStop[1]->setEnabled(false);
    }
    const int index = ListIndex(w.cmbInputDevices);
    if (index < 0) return;
    const int id = w.cmbInputDevices->itemData(index).toInt();
    if (waveIn_.OpenWaveIn(id)) {
        writer_.RingReset();
        w.chkStartStop[0]->setEnabled(true);
        w.chkStartStop[1]->setEnabled(true);
    }
    const QString &ini = ctx_.settings.UserIniFile;
    if (index != ctx_.capture.InputDevice) {
        ctx_.capture.InputDevice = index;
        capture_.InputDeviceId = id;
        ini::WriteString(ini, QStringLiteral("Mixer"), QStringLiteral("InputDevice"), QString::number(index));
        if (ctx_.media.ProvidersEnable) {
            if (provider_) provider_->GetStationData();
            if (frmCoverButtons *cover = LoadedCoverButtons())
                cover->LoadImage(ctx_.media.LiveSongData.Cover);
        }
    }
    ini::WriteString(ini, QStringLiteral("Mixer"), QStringLiteral("InputDeviceNames"),
                     ctx_.capture.InputDeviceNames);
}

void RecorderWiring::SettingsChanged(RecorderContext &ctx) {
    const RecorderSettings &s = ctx.settings;
    recording_.IgnoreShortSongs = s.IgnoreShortSongs;
    recording_.MusicFileTemplate1 = s.MusicFileTemplate[0];
    recording_.StoreCoverImage = s.StoreCoverImage;
    cut_.EndOfSongThreshold0 = s.EndOfSongThreshold[0];
    cut_.EndOfSongThreshold1 = s.EndOfSongThreshold[1];
    cut_.DuplicatepartOfSong = s.DuplicatePartOfSong;

    engine::EncodeSettings &e = transfer_.settings;
    e.MusicFileTemplate[0] = s.MusicFileTemplate[0];
    e.MusicFileTemplate[1] = s.MusicFileTemplate[1];
    e.MusicFolderTemplate = s.MusicFolderTemplate;
    e.UseMusicSubfolder = s.UseMusicSubfolder;
    e.AutoExclude = s.AutoExclude;
    e.EncodeOffline = s.EncodeOffline;
    e.Normalize = s.Normalize;
    e.DelTemp = s.DelTemp;
    e.Encoder = s.Encoder;
    e.MP3Quality = s.MP3Quality;
    e.OggVorbisQuality = s.OggVorbisQuality;
    e.WMA44Quality = s.WMA44Quality;
    e.WMA48Quality = s.WMA48Quality;
    if (!templatesLoaded_ && !s.FixedIniFile.isEmpty()) {
        transfer_.templates = engine::LoadEncoderTemplates(s.FixedIniFile);
        templatesLoaded_ = true;
    }
}

void RecorderWiring::SaveCoverImage() {
    // A cover that cannot be written leaves the song without one; the song goes on.
    if (frmCoverButtons *cover = LoadedCoverButtons()) cover->SaveImage();
}

void RecorderWiring::RaisePriority() {
    engine::WaveIn::RaisePriority();
}

void RecorderWiring::DiscardRecording() {
    if (supervisor_) supervisor_->DiscardRecording();
}

void RecorderWiring::MediaDataSwitched(bool on) {
    provider_.Release();
    if (!on) providerFactory_->NewNoSourceProvider(provider_);
}

void RecorderWiring::HandOverCapture() {
    // Where songs end at cuts the ring must not lap audio not yet written.
    waveIn_.HandOverCaptured([this] { writer_.WriteAudioBuffers(false); });
}

bool RecorderWiring::FinishPendingCut() {
    if (!ctx_.flags.CutPending) return false;
    writer_.WriteAudioBuffers(true);
    return true;
}

void RecorderWiring::CloseWavFile() {
    writer_.WriteRemaining();
    wav_.CloseWavFileHere();
}

void RecorderWiring::CloseWaveIn() {
    waveIn_.CloseWaveIn();
}

void RecorderWiring::EncodeFile() {
    calls_.EncodeFile();
}

void RecorderWiring::ReleaseProvider() {
    provider_.Release();
}

QStringList RecorderWiring::FilesInUseByEncoders() {
    return jobFiles_ + keptFiles_ + wav_.KeptFiles;
}

DeferredReport RecorderWiring::Deferred() {
    DeferredReport d;
    d.DeferredError = errors_.DeferredError;
    d.DeferredErrorCode = errors_.DeferredErrorCode;
    d.DeferredErrorFile = errors_.DeferredErrorFile;
    d.DeferredErrorSpace = errors_.DeferredErrorSpace;
    if (supervisor_) d.DeferredInfo = supervisor_->state().DeferredInfo;
    return d;
}

void RecorderWiring::AddToWatchList(int index, const QString &song) {
    // Through the window, so the entry shows in its list box at once.
    QString name = song;
    if (window_) window_->AddToWatchList(std::int16_t(index), name);
}

void RecorderWiring::UnloadMain() {
    // The song is handed over only after EncodeFile returns; its job is counted then.
    if (window_) QTimer::singleShot(0, window_, [this] { endWhenDone(); });
}

void RecorderWiring::supervisorTick() {
    // A nested event loop inside the tick may hand over audio; that tick is this one.
    if (ticking_) return;
    {
        const QScopedValueRollback<bool> ticking(ticking_, true);
        supervisor_->tmr1Second_Timer();
        endWhenDone();
    }
    // The first two ticks keep the start-up's pace (the device opens at the second).
    if (window_ && supervisor_->state().SupervisorTicks >= 2)
        window_->PaceSupervisorTick(supervisor_->MsToMiddleOfNextSecond(base::clock().monotonicMs()));
}

// The tick of a second that has turned shares the wake-up of the first hand-over after the
// turn instead of waking the GUI thread once more; the timer stays behind it.
void RecorderWiring::handOverTick() {
    if (!window_ || closing_ || !supervisor_ || supervisor_->stopped()) return;
    if (!window_->tmr1Second->Enabled() || supervisor_->state().SupervisorTicks < 2) return;
    if (supervisor_->SecondAt(base::clock().monotonicMs()) == supervisor_->state().LastSecond) return;
    supervisorTick();
}

// QuitWhenDone ends the program only once the song that was open when it was set has been
// closed (kept and handed to its encoder, or discarded) and every encoder job has ended.
void RecorderWiring::endWhenDone() {
    // The shutdown itself encodes a last song; it needs no second unload.
    if (closing_ || !window_ || !ctx_.flags.QuitWhenDone || wav_.IsOpen()) return;
    // Where songs end at cuts, the song to stop with may still be in the ring, its file not
    // yet opened: it ends at its cut.
    if (ctx_.pause.EndOfSongDetection != 0 && ctx_.flags.StopAtEndOfSong && ctx_.flags.CaptureToFile) return;
    ctx_.flags.CaptureToFile = false; // no further song starts
    if (window_->tmrEncodeFile->Enabled()) return;
    if (runningJobs_ > 0) {
        waitForEncoders();
        return;
    }
    window_->Unload(vbFormCode);
}

// The encoders still running are waited for, at most as long as an encoder may go without
// progress; those still running then are stopped, and their WAVs stay for the offline encoder.
void RecorderWiring::waitForEncoders() {
    if (encoderWaitStarted_) return;
    encoderWaitStarted_ = true;
    fw::WriteLog({QStringLiteral("INFO"),
                  fw::LogText(QStringLiteral("encoderwait"),
                              QStringLiteral("The recording has ended: waiting up to %1 s for the encoders still "
                                             "running (%2); the WAV of any stopped then stays for Dovrane"),
                              {engine::kEncoderStallSeconds, transfer_.RunningJobs().join(QStringLiteral(", "))})});
    QTimer::singleShot(engine::kEncoderStallSeconds * 1000, window_, [this] {
        if (closing_ || runningJobs_ == 0) return;
        transfer_.StopRunningJobs(fw::LogText(QStringLiteral("encoderstopped"),
                                              QStringLiteral("still running %1 s after the recording ended: stopped"),
                                              {engine::kEncoderStallSeconds}));
    });
}

void RecorderWiring::jobEnded(const engine::EncodeResult &r, bool ok) {
    for (const QString &ext : {QStringLiteral(".wav"), QStringLiteral(".jpg")}) {
        jobFiles_.removeOne(r.tempBase + ext);
        if (!ok) keptFiles_ << r.tempBase + ext;
    }
    if (!ok) ++failedEncodings_;
    runningJobs_ = qMax(0, runningJobs_ - 1);
    endWhenDone();
}

void RecorderWiring::ShowError(int message, const QVariantList &params) {
    const QString text = fw::FormatMsg(message, params);
    // From the encode timer the box opens after it; the shutdown shows it where it is.
    if (window_ && !closing_)
        window_->AfterTick().Show(text, vbCritical, false);
    else
        MsgBox(text, vbCritical, {}, window_);
}

// Told at once, in the log and in a box after the handler that found it; the program goes
// on, and the shutdown reports the first file error of the run again.
void RecorderWiring::DiskFilled(int message, const QString &file, int code, const QString &space) {
    const QString text = fw::FormatMsg(message, {file, code, space});
    fw::WriteLog({QStringLiteral("ERROR"), text});
    if (!window_ || closing_) return;
    window_->lblStatus[1]->setText(text);
    window_->AfterTick().Show(text, vbCritical, false);
}

void RecorderWiring::StartEncodeTimer() {
    if (window_) window_->tmrEncodeFile->SetEnabled(true);
}

void RecorderWiring::EncodeWaitingSong() {
    if (!window_ || !window_->tmrEncodeFile->Enabled()) return;
    window_->tmrEncodeFile->SetEnabled(false);
    calls_.EncodeFile();
}

void RecorderWiring::LoadSourceSettings(const QString &source) {
    if (!window_) return;
    rec::LoadSourceSettings(*window_, source);
    SettingsChanged(ctx_);
}

void RecorderWiring::ShowProviderDialog() {
    if (!window_ || providerDialogPending_) return;
    // Nobody there to choose: the answer that writes nothing, as Cancel gives.
    if (fw::forms::CancelUnattendedDialog(fw::FormatMsg(50000),
                                          fw::FormatMsg(50010, {fw::StripNull(ctx_.media.SourceName)})))
        return;
    // The source is met inside a timer's handler: the dialog opens once that has returned,
    // so the ticks, capture and the ring go on while it is open.
    providerDialogPending_ = true;
    window_->AfterTick().After([this] {
        auto *dialog = new dlgProvider(*window_);
        dialog->ShowModal(window_);
        providerDialogPending_ = false;
        SettingsChanged(ctx_);
    });
}

void RecorderWiring::ProcessMixerSettings(int mode) {
    mixer_.ProcessMixerSettings(engine::MixerSettingsMode(mode));
}

void RecorderWiring::WaitWithEvents(int ms) {
    fw::WaitWithEvents(float(ms));
}

std::int64_t RecorderWiring::NowMs() {
    return base::clock().monotonicMs();
}

bool RecorderWiring::ConfirmInput(const QString &name) {
    return MsgBox(fw::FormatMsg(818, {name}), vbYesNo | vbInformation) == vbYes;
}

bool RecorderWiring::OpenWaveIn(int deviceId) {
    if (!waveIn_.OpenWaveIn(deviceId)) return false;
    writer_.RingReset();
    return true;
}

} // namespace rec
