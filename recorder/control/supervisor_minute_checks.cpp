// The once-a-minute checks: free disk space of the temporary and music folders, and the
// automatic update check.
#include "recorder/control/supervisor.h"

#include "base/clock.h"
#include "base/convert.h"
#include "base/datetime.h"
#include "base/errors.h"
#include "framework/app_globals.h"
#include "framework/localizer.h"
#include "recorder/control/supervisor_log.h"

namespace rec {
namespace {

constexpr int kFreeSpaceUnreadable = 906;
constexpr int kUpdateFailed = 907;
constexpr int kInternalError = 51;
constexpr int kSpaceAgain = 912;

struct FolderFigure {
    double megabytes = 0;
    QString volume;
};

} // namespace

void Supervisor::RunMinuteChecks() {
    if (endAfterBox_) return; // the program ends once its box is closed
    if (checkDiskSpace()) checkUpdate();
}

// False when the program is to end: a folder whose free space cannot be read (a missing
// one is made again before it is measured) ends the run as its shutdown does.
bool Supervisor::checkDiskSpace() {
    const fw::AppGlobals &g = fw::app();
    const QString folders[2] = {g.Paths[fw::TempPath], g.Paths[fw::MusicPath]};
    FolderFigure figures[2];
    for (int i = 0; i < 2; ++i) {
        const std::optional<FolderSpace> space = services_.freeSpace.SpaceOf(folders[i]);
        if (!space) {
            const QString text = fw::FormatMsg(kFreeSpaceUnreadable, {folders[i]});
            LogError(text);
            endAfterBox(text, kMsgCritical, false);
            return false;
        }
        figures[i] = {vb::RoundHalfEven(double(space->bytesAvailable) / 1048576.0), space->volume};
    }

    const engine::RecordingFlags &f = ctx_.flags;
    const RecorderSettings &s = ctx_.settings;
    const FolderFigure &temp = figures[0];
    const FolderFigure &music = figures[1];
    // Not once the run, or the recording for low space, is to end with its song.
    if (f.DiskFull && !f.QuitWhenDone && !f.QuitRequested && temp.megabytes > s.LowTempSpace)
        resumeAfterDiskFull(temp.megabytes);
    if (!f.CaptureToFile || f.StopAtEndOfSong) return true;
    if (temp.volume == music.volume && temp.megabytes == music.megabytes) {
        if (temp.megabytes <= double(s.LowTempSpace) + double(s.LowMusicSpace)) stopForLowSpace(803, 833);
    } else {
        if (temp.megabytes <= s.LowTempSpace) stopForLowSpace(804, 834);
        if (music.megabytes <= s.LowMusicSpace) stopForLowSpace(805, 835);
    }
    return true;
}

// The box is shown after the tick: recording goes on while it is open; closing it ends the
// program through its shutdown, which keeps the song in progress.
void Supervisor::endAfterBox(const QString &text, int style, bool always) {
    endAfterBox_ = true;
    view_.MsgBoxAfterTick(text, style, always, [this] {
        if (!stopped_) unload();
    });
}

// The recording ends with the current song and capture stops at the next song end. That
// disarms a timed recording: a program to end with it ends after this song instead of
// waiting for a time that no longer counts down.
void Supervisor::stopForLowSpace(int status, int deferred) {
    const bool timed = view_.CheckValue(RecordingBox::chkStopRecording1) == 1;
    view_.SetCheckValue(RecordingBox::chkStopRecording0, 1);
    ctx_.flags.QuitRequested = true;
    if (timed && ctx_.settings.QuitAfterRecording) ctx_.flags.QuitWhenDone = true;
    view_.SetStatus(1, fw::FormatMsg(status));
    state_.DeferredInfo = deferred;
}

// The disk that was full has room again: capture to file goes on, and a recording that the
// full disk stopped goes on with the next song (the rest of the song playing now is not kept).
void Supervisor::resumeAfterDiskFull(double megabytes) {
    services_.engine.ResumeAfterDiskFull();
    if (ctx_.flags.RecordNow) view_.SetCheckValue(RecordingBox::chkStartStop1, 1);
    const QString text = fw::FormatMsg(kSpaceAgain, {qlonglong(megabytes)});
    LogInfo(text);
    view_.SetStatus(1, text);
}

// A failing check is shown (also under "-dontask") and ends the program.
void Supervisor::checkUpdate() {
    if (ctx_.settings.NextUpdateCheck > vb::ToDateSerial(base::clock().now())) return;
    int number = 0;
    QString description;
    try {
        services_.update.CheckForUpdate(false);
        return;
    } catch (const vb::Error &e) {
        number = e.number;
        description = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        number = kInternalError;
        description = QString::fromUtf8(e.what());
    }
    const QString text = fw::FormatMsg(kUpdateFailed, {number, description});
    LogError(text);
    endAfterBox(text, kMsgCritical, true);
}

} // namespace rec
