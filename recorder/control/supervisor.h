#pragma once
// The main window's three timers: the once-a-second supervisor tick, the media-data poll
// and the one-shot encode timer, with DiscardRecording and the minute checks. The window
// owns the timers and calls the tick procedures; everything it shows goes through the view.
#include "recorder/control/free_space.h"
#include "recorder/control/provider_factory.h"
#include "recorder/control/recorder_context.h"
#include "recorder/control/supervisor_engine.h"
#include "recorder/control/supervisor_state.h"
#include "recorder/control/supervisor_view.h"
#include "recorder/control/update_check.h"
#include "recorder/engine/capture_state.h"
#include "recorder/providers/current_provider.h"

namespace rec {

// The services the supervisor calls besides the window.
struct SupervisorServices {
    SupervisorEngine &engine;
    ProviderFactory &providers;
    UpdateCheck &update;
    FreeSpaceSource &freeSpace;
};

class Supervisor {
public:
    Supervisor(RecorderContext &ctx, engine::CaptureState &capture, providers::CurrentProviderSlot &provider,
               SupervisorView &view, SupervisorServices services);

    // tmr1Second: acts at most once per second of the supervisor's own.
    void tmr1Second_Timer();
    // tmrGetMediaData (every 500 ms while song ends are found at media-data changes).
    void tmrGetMediaData_Timer();
    // tmrEncodeFile (one shot after a kept song was closed).
    void tmrEncodeFile_Timer();
    // Throws the open temporary recording away and stops capture to file.
    void DiscardRecording();

    // The supervisor's own seconds on the monotonic clock: its first tick ends second 0, so
    // the tick after it need not wait for a clock second to turn. -1 before the first tick.
    std::int64_t SecondAt(std::int64_t monotonicMs) const;
    // From monotonicMs to the middle of the supervisor's next second: far from both turns, so
    // a wake-up a little early or late neither skips nor repeats a second.
    int MsToMiddleOfNextSecond(std::int64_t monotonicMs) const;

    SupervisorState &state() { return state_; }
    const SupervisorState &state() const { return state_; }
    // The main window is closing (whoever asked): from now on the timers do nothing, also a
    // tick that is still running under one of its message boxes.
    void Stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }

private:
    bool startUpTick();
    void mediaDataStep();
    void probeProviders();
    void takeOverSong();
    void correctTakenSong();
    bool musicEnded() const;
    int latchSeconds() const; // seconds a taken-over title may still be corrected
    void askExcludeList();
    bool isExcluded();
    void showSource();
    void showSong();
    void mirrorFlags();
    void showRecordingState();
    void countDown();
    bool superviseSilence();
    void reportLostBuffers();
    void fixedTimeStep();
    void RunMinuteChecks();
    bool checkDiskSpace();
    void endAfterBox(const QString &text, int style, bool always);
    void checkUpdate();
    void stopForLowSpace(int status, int deferred);
    void resumeAfterDiskFull(double megabytes);
    void unload();

    RecorderContext &ctx_;
    engine::CaptureState &capture_;
    providers::CurrentProviderSlot &provider_;
    SupervisorView &view_;
    SupervisorServices services_;
    SupervisorState state_;
    bool stopped_ = false;
    bool endAfterBox_ = false; // a box is open after which the program ends
};

} // namespace rec
