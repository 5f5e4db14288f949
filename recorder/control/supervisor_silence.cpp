// Silence supervision: a silence is shown and logged once, makes a running recording wait
// for the next song, may restart the station, and after QuitAfterSilence seconds gives the
// recording up (or, with "-dontask", ends the program).
#include "recorder/control/supervisor.h"

#include "framework/localizer.h"
#include "recorder/control/supervisor_log.h"

#include <algorithm>

namespace rec {
namespace {

constexpr int kSilenceMessage = 705;
constexpr int kSoundAgainMessage = 706;
constexpr int kSilenceStoppedLog = 707;
constexpr int kSilenceStoppedBox = 708;

} // namespace

// False when the program ends here.
bool Supervisor::superviseSilence() {
    engine::RecordingFlags &f = ctx_.flags;
    const std::int64_t silence = ctx_.level.SilenceDuration;
    // The setting has no control; a value below 1 would stop the step from ever reporting.
    const std::int64_t infoAfter = std::max(1, ctx_.settings.InfoAfterSilence);
    const bool pageLoading = view_.PageLoading();

    if (silence < infoAfter || pageLoading || ctx_.pause.IgnoreSilence) {
        if (state_.SilenceReported && !pageLoading) {
            view_.SetStatus(1, QString());
            LogInfo(fw::FormatMsg(kSoundAgainMessage));
            state_.SilenceReported = false;
            state_.SilenceEndedRecording = false;
            f.SwitchCaptureToFileOn();
        }
        return true;
    }

    const QString text = fw::FormatMsg(kSilenceMessage, {qlonglong(silence)});
    view_.SetStatus(1, text);
    if (!state_.SilenceReported) {
        LogInfo(text);
        state_.SilenceReported = true;
    }
    if (silence % infoAfter == 0 && ctx_.settings.RestartRadioIfSilent && !ctx_.AssistantActive &&
        ctx_.media.ProvidersEnable && (f.StartWithNextSong || f.RecordNow)) {
        if (provider_) provider_->RestartRadio();
        if (f.RecordNow && services_.engine.IsWavOpen()) f.SongWaitsAfterSilence = true;
        view_.SetCheckValue(RecordingBox::chkStartStop1, 1);
    }
    if (f.RecordNow && services_.engine.IsWavOpen()) {
        f.SongWaitsAfterSilence = true;
        view_.SetCheckValue(RecordingBox::chkStartStop1, 1);
    }

    if (silence >= ctx_.settings.QuitAfterSilence && !state_.SilenceEndedRecording) {
        const QString minutes = view_.QuitAfterSilenceText();
        DiscardRecording();
        LogError(fw::FormatMsg(kSilenceStoppedLog, {minutes}));
        if (view_.DontAsk()) {
            unload();
            return false;
        }
        // Set before the box: later ticks run while it is open.
        state_.SilenceEndedRecording = true;
        view_.MsgBoxAfterTick(fw::FormatMsg(kSilenceStoppedBox, {minutes}), kMsgExclamation, false, [this] {
            if (!stopped_) view_.SetCheckValue(RecordingBox::chkStartStop0, 0);
        });
    }
    return true;
}

void Supervisor::DiscardRecording() {
    ctx_.flags.CaptureToFile = false;
    if (!services_.engine.IsWavOpen()) return;
    const QString file = services_.engine.WavFileName();
    services_.engine.DiscardWavFile();
    LogInfo(file + u'\t' +
            fw::LogText(QStringLiteral("silencedeleted"), QStringLiteral("deleted: no sound for too long")));
}

} // namespace rec
