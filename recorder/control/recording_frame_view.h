#pragma once
// The "Recording" frame of the main window as the recording controls see it: the four
// check boxes, the minutes box, the Record and Skip buttons and their copies on the small
// windows. Setting a box's value raises the box's Click handler when the value changes, as
// the window's own boxes do.
#include <QString>

namespace rec {

enum class RecordingBox {
    chkStartStop0,     // "Record current song": RecordNow
    chkStartStop1,     // "Start recording with next song": StartWithNextSong
    chkStopRecording0, // "Stop recording at end of song": StopAtEndOfSong
    chkStopRecording1, // "Stop recording after": countdown armed
};

// Message-box styles with their classic values (the window's message-box service takes them).
inline constexpr int kMsgCritical = 16;
inline constexpr int kMsgExclamation = 48;

class RecordingFrameView {
public:
    virtual ~RecordingFrameView() = default;

    virtual int CheckValue(RecordingBox box) const = 0;
    // Value 0 or 1. When it changes, the box's Click handler runs before this returns.
    virtual void SetCheckValue(RecordingBox box, int value) = 0;
    virtual bool IsEnabled(RecordingBox box) const = 0;
    virtual void SetEnabled(RecordingBox box, bool on) = 0;

    // txtRecordingPeriod (minutes) and the unit label lblStopRecording after it.
    virtual QString RecordingPeriodText() const = 0;
    virtual void SetRecordingPeriodText(const QString &text) = 0; // raises nothing
    virtual void SetRecordingPeriodEnabled(bool on) = 0;
    virtual void SetStopRecordingLabelEnabled(bool on) = 0;
    // Checks the minutes box (1 to 1440, whole minutes) with the validator's message; true
    // when the text was refused (the box keeps the focus then).
    virtual bool RefuseRecordingPeriod() = 0;

    // cmdStartStop's caption and its record/stop pictures on frmMain and frmQuickButtons,
    // and imgStart/imgStop on frmCoverButtons: the stop picture while recording.
    virtual void ShowRecordButton(const QString &caption, bool recording) = 0;
    // cmdSkipThisRecording's Enabled state on frmMain and frmQuickButtons with their
    // picSkip(0..3), and imgSkip(0..1) on frmCoverButtons.
    virtual void ShowSkipEnabled(bool enabled) = 0;

    // A message box that honours "-dontask" (the default answer then); returns the answer.
    virtual int MsgBox(const QString &text, int style) = 0;
};

} // namespace rec
