#pragma once
// The recording controls: the handlers of the four recording check boxes, of the minutes box
// and of the Record, Quick-recording and Skip buttons. They keep the recording flags and the
// boxes in step:
// - "Record current song" and "Start recording with next song" are never both checked, nor
//   are the two stop boxes;
// - "Stop at end of song" is enabled exactly while RecordNow is set, "Stop after" while
//   RecordNow or StartWithNextSong is; the minutes box only while "Stop after" is unchecked;
// - Skip is enabled exactly while media data are on and RecordNow is set.
// In the fixed-time mode switching recording on starts the timed song afresh, and stopping it
// keeps what was recorded since the last cut as a song.
#include "recorder/control/recorder_context.h"
#include "recorder/control/recording_frame_view.h"
#include "recorder/control/supervisor_engine.h"
#include "recorder/control/supervisor_state.h"

namespace rec {

class RecordingControls {
public:
    RecordingControls(RecorderContext &ctx, RecordingFrameView &view, SupervisorEngine &engine,
                      SupervisorState &state);

    // Click handlers of chkStartStop(index) and chkStopRecording(index).
    void chkStartStop_Click(int index);
    void chkStopRecording_Click(int index);
    // Validate handler of txtRecordingPeriod; returns Cancel.
    bool txtRecordingPeriod_Validate();

    // The buttons (also called by the small windows, the tray menu and help pages).
    void cmdStartStop_Click();
    void cmdQuickRecord_Click();
    void cmdSkipThisRecording_Click();

private:
    int value(RecordingBox box) const { return view_.CheckValue(box); }
    void set(RecordingBox box, int v) { view_.SetCheckValue(box, v); }
    void updateDependents();
    void fixedTimeStep(bool wasRecording);

    RecorderContext &ctx_;
    RecordingFrameView &view_;
    SupervisorEngine &engine_;
    SupervisorState &state_;
    int depth_ = 0; // nesting of chkStartStop clicks: one box's handler raising the other's
};

} // namespace rec
