// The once-a-minute checks: free disk space of the temporary and music folders, and the
// automatic update check.
#include "recorder/ui/supervisor/supervisor.h"

#include "base/clock.h"
#include "base/convert.h"
#include "base/datetime.h"
#include "base/errors.h"
#include "framework/app_globals.h"
#include "framework/localizer.h"
#include "recorder/ui/supervisor/supervisor_log.h"

namespace rec {
namespace {

constexpr int kFreeSpaceUnreadable = 906;
constexpr int kUpdateFailed = 907;
constexpr int kInternalError = 51;

struct FolderFigure {
    double megabytes = 0;
    QString volume;
};

} // namespace

void Supervisor::RunMinuteChecks() {
    checkDiskSpace();
    if (!stopped_) checkUpdate(); // the program may have begun to end under a box
}

// An unreadable figure is logged and shown once per folder until it can be read again; the
// recording goes on, only the low-space test is left out.
void Supervisor::checkDiskSpace() {
    const fw::AppGlobals &g = fw::app();
    const QString folders[2] = {g.Paths[fw::TempPath], g.Paths[fw::MusicPath]};
    FolderFigure figures[2];
    for (int i = 0; i < 2; ++i) {
        const std::optional<FolderSpace> space = services_.freeSpace.SpaceOf(folders[i]);
        if (!space) {
            if (!state_.UnreadableFolders.contains(folders[i])) {
                state_.UnreadableFolders.insert(folders[i]);
                const QString text = fw::FormatMsg(kFreeSpaceUnreadable, {folders[i]});
                LogError(text);
                view_.MsgBox(text, kMsgCritical);
            }
            return;
        }
        state_.UnreadableFolders.remove(folders[i]);
        figures[i] = {vb::RoundHalfEven(double(space->bytesAvailable) / 1048576.0), space->volume};
    }

    const engine::RecordingFlags &f = ctx_.flags;
    if (!f.CaptureToFile || f.StopAtEndOfSong) return;
    const RecorderSettings &s = ctx_.settings;
    const FolderFigure &temp = figures[0];
    const FolderFigure &music = figures[1];
    if (temp.volume == music.volume && temp.megabytes == music.megabytes) {
        if (temp.megabytes <= double(s.LowTempSpace) + double(s.LowMusicSpace)) stopForLowSpace(803, 833);
    } else {
        if (temp.megabytes <= s.LowTempSpace) stopForLowSpace(804, 834);
        if (music.megabytes <= s.LowMusicSpace) stopForLowSpace(805, 835);
    }
}

// The recording ends with the current song and capture stops at the next song end.
void Supervisor::stopForLowSpace(int status, int deferred) {
    view_.SetCheckValue(RecordingBox::chkStopRecording0, 1);
    ctx_.flags.QuitRequested = true;
    view_.SetStatus(1, fw::FormatMsg(status));
    state_.DeferredInfo = deferred;
}

// A failing check is logged and shown (also under "-dontask"); the program goes on. The
// check itself allows only a few automatic attempts per run.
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
    view_.MsgBoxAlways(text, kMsgCritical);
}

} // namespace rec
