#include "recorder/control/recording_controls.h"

#include "base/convert.h"
#include "base/errors.h"
#include "framework/localizer.h"

#include <cmath>

namespace rec {
namespace {

constexpr int kRecordCaptionKey = 1310; // 1311 while recording
constexpr int kZeroPeriodMessage = 802;

// Minutes times 60 as whole seconds; 0 for a text that is no number or out of range.
std::int32_t PeriodSeconds(double minutes) {
    try {
        return vb::CLng(minutes * 60);
    } catch (const vb::Error &) {
        return 0;
    }
}

} // namespace

RecordingControls::RecordingControls(RecorderContext &ctx, RecordingFrameView &view, SupervisorEngine &engine,
                                     SupervisorState &state)
    : ctx_(ctx), view_(view), engine_(engine), state_(state) {}

void RecordingControls::chkStartStop_Click(int index) {
    engine::RecordingFlags &f = ctx_.flags;
    const bool outer = depth_ == 0;
    const bool wasRecording = f.RecordNow;
    const bool wasOn = f.RecordNow || f.StartWithNextSong;
    ++depth_;
    if (index == 0) {
        f.RecordNow = value(RecordingBox::chkStartStop0) != 0;
        if (f.RecordNow) set(RecordingBox::chkStartStop1, 0);
        const int recording = value(RecordingBox::chkStartStop0) != 0 ? 1 : 0;
        view_.ShowRecordButton(fw::FormatMsg(kRecordCaptionKey + recording), f.RecordNow);
    } else {
        f.StartWithNextSong = value(RecordingBox::chkStartStop1) != 0;
        if (f.StartWithNextSong) set(RecordingBox::chkStartStop0, 0);
    }
    updateDependents();
    --depth_;
    // Switching recording on after the disk of the temporary folder was full tries it again.
    if (outer && f.DiskFull && !wasOn && (f.RecordNow || f.StartWithNextSong)) engine_.ResumeAfterDiskFull();
    // Once per click, after the inner click one box raised on the other.
    if (outer && ctx_.pause.EndOfSongDetection == 2) fixedTimeStep(wasRecording);
}

void RecordingControls::updateDependents() {
    const engine::RecordingFlags &f = ctx_.flags;
    if (!f.RecordNow) {
        set(RecordingBox::chkStopRecording0, 0);
        if (!f.StartWithNextSong) set(RecordingBox::chkStopRecording1, 0);
    }
    view_.SetEnabled(RecordingBox::chkStopRecording0, f.RecordNow);
    view_.SetEnabled(RecordingBox::chkStopRecording1, f.RecordNow || f.StartWithNextSong);
    view_.SetRecordingPeriodEnabled(value(RecordingBox::chkStopRecording1) == 0);
    view_.SetStopRecordingLabelEnabled(view_.IsEnabled(RecordingBox::chkStartStop1));
    view_.ShowSkipEnabled(ctx_.media.ProvidersEnable && f.RecordNow);
}

// Acts on the change of RecordNow that the click made. Switched on: the audio written so far
// is dropped and the timed song starts now. Switched off by the user: what was recorded since
// the last cut is cut off and kept as a song. Given up for the next song (skip, silence, the
// exclude list): no cut; the song is not kept when the next cut closes it.
void RecordingControls::fixedTimeStep(bool wasRecording) {
    engine::RecordingFlags &f = ctx_.flags;
    if (f.RecordNow && !wasRecording) {
        f.RecordNow = false;
        engine_.CloseWavFile();
        engine_.RestartAtNewest();
        state_.FixedTimeCount = 0;
        f.RecordNow = true;
    } else if (!f.RecordNow && wasRecording && !f.StartWithNextSong) {
        f.RecordNow = true;
        engine_.MarkSongChange();
        engine_.WriteAudioBuffers(true);
        state_.FixedTimeCount = 0;
        f.RecordNow = false;
    }
}

void RecordingControls::chkStopRecording_Click(int index) {
    if (index == 0) {
        ctx_.flags.StopAtEndOfSong = value(RecordingBox::chkStopRecording0) != 0;
        if (ctx_.flags.StopAtEndOfSong) set(RecordingBox::chkStopRecording1, 0);
        return;
    }
    std::int32_t &stopAfter = ctx_.settings.StopAfter;
    if (value(RecordingBox::chkStopRecording1) == 1) {
        set(RecordingBox::chkStopRecording0, 0);
        const QString text = view_.RecordingPeriodText();
        stopAfter = vb::IsNumeric(text) ? PeriodSeconds(vb::CDbl(text)) : 0;
        if (stopAfter <= 0) {
            view_.MsgBox(fw::FormatMsg(kZeroPeriodMessage), kMsgExclamation);
            set(RecordingBox::chkStopRecording1, 0); // its handler sets StopAfter = 0
        }
    } else {
        stopAfter = 0;
    }
    view_.SetRecordingPeriodEnabled(value(RecordingBox::chkStopRecording1) == 0);
}

bool RecordingControls::txtRecordingPeriod_Validate() {
    if (view_.RefuseRecordingPeriod()) return true;
    ctx_.settings.StopAfter = PeriodSeconds(vb::Val(view_.RecordingPeriodText()));
    return false;
}

void RecordingControls::cmdStartStop_Click() {
    set(RecordingBox::chkStartStop0, value(RecordingBox::chkStartStop0) ^ 1);
}

void RecordingControls::cmdQuickRecord_Click() {
    set(RecordingBox::chkStartStop0, 1);
    set(RecordingBox::chkStopRecording0, 1);
}

void RecordingControls::cmdSkipThisRecording_Click() {
    set(RecordingBox::chkStartStop1, 1);
}

} // namespace rec
