#pragma once
// The capture side of the recorder: lists the capture devices into the main window, opens
// the chosen one for 16-bit stereo with RecordingBuffers slots of 1/20 s, notices finished
// slots by the method PollRecordingBuffers chooses, hands each to level and pause
// processing exactly once and in order, and queues it again. Runs on the GUI thread; the
// only code on the capture thread is the device's own and WaveInCallback, which only posts.
//
// Methods: 0 the device posts the slots it filled at each wake to frmWaveIn, in one event;
// 1 a system timer polls every RecordInterval ms; 2 mmTimer polls (its Timer signal must
// reach PollWaveInBuffers); 3 a callback on the capture thread posts them to frmWaveIn.
#include "platform/audio/capture_devices.h"
#include "platform/audio/wave_in_device.h"
#include "recorder/engine/capture_state.h"
#include "recorder/engine/frm_wave_in.h"
#include "recorder/engine/level_pause.h"
#include "recorder/engine/mm_timer.h"
#include "recorder/engine/wave_in_view.h"

#include <QList>
#include <QTimer>
#include <functional>
#include <optional>

namespace engine {

// How the stored settings will open the capture, read before the window and its settings are.
struct StoredCapture {
    QString InputDeviceNames;
    int InputDevice = -1; // index in the list of suitable devices
    bool Use48kHz = false;
    int PollRecordingBuffers = 0;
    int RecordingBuffers = 30;
};

class WaveIn {
public:
    // manual: the device runs without a thread or real time; a harness feeds it through
    // device().pump() or device().deliver().
    WaveIn(CaptureSettings &settings, CaptureState &state, LevelPause &levels, WaveInView &view,
           mmTimer &timer, audio::DeviceCatalog &devices = audio::SystemDevices(), bool manual = false);
    ~WaveIn();
    WaveIn(const WaveIn &) = delete;
    WaveIn &operator=(const WaveIn &) = delete;

    // Lists the devices into the view and selects one; false when none is suitable.
    bool FillInputDevices();
    // Opens device deviceId (an item data of the list) and starts capturing.
    bool OpenWaveIn(int deviceId);
    // Opens the device the stored settings will choose and starts it with no slot queued, so
    // that what plays while the window is built waits in the device's backlog; OpenWaveIn
    // takes this opening over when it opens that device in the same way, and else closes it.
    // False (nothing opened) when the devices present are no longer the stored list.
    bool StartEarly(const StoredCapture &stored);
    bool startedEarly() const { return early_.has_value(); }
    void CloseWaveIn();
    // The program ends: capture stops, and everything captured until now (the slots told
    // and not yet handled, the device's backlog, the slot it was filling) is handled in
    // order, as it would have been; afterSlots runs after each batch (the ring writer keeps
    // up). The device stays open until CloseWaveIn.
    void HandOverCaptured(const std::function<void()> &afterSlots = {});
    // Handles the slots the device has already filled and told, before what comes next looks
    // at the capture: a late GUI thread then sees the programme where the device is.
    void CatchUp();

    void QueueCaptureBuffer(int slot);
    // False when the program is being ended (a temporary file could not be created).
    bool ProcessCaptureBuffer(int slot);
    void StartBufferNotification();
    void StopBufferNotification();
    void BufferTimerProc();           // method 1
    void PollWaveInBuffers();         // method 2: mmTimer's Timer event
    bool WaveInWindowProc(QEvent *e); // methods 0 and 3
    static void WaveInCallback(audio::WaveInDevice *hwi, std::uint32_t uMsg, void *dwInstance,
                               audio::WaveHeader *const *dwParam1, int count);
    // Raises the GUI thread's priority (and so the capture thread's); refusals are ignored.
    static void RaisePriority();

    // Runs on the GUI thread after the slots of one hand-over (methods 0 and 3) were handled:
    // work due about then can share that wake-up instead of a timer's own.
    void setHandOverHook(std::function<void()> hook) { handOverHook_ = std::move(hook); }
    // Called after every buffer that went through level and pause processing.
    void setBufferHook(std::function<void()> hook) { bufferHook_ = std::move(hook); }

    frmWaveIn &window() { return frmWaveIn_; }
    audio::WaveInDevice &device() { return device_; }
    // The devices as last listed; a device id indexes this list.
    const QList<audio::DeviceInfo> &devices() const { return devices_; }
    // Stretches of audio the device lost because no slot was free.
    std::uint64_t overruns() const { return device_.overruns(); }

private:
    void pollLoop();
    void handlePending();
    void noteOverruns();
    void measureLag();
    void captureFailed(const QString &why);
    void reopen();
    void closeDevice();
    audio::WaveInDevice::Options notifyOptions(int method);
    bool takeEarlyOpening(const audio::DeviceInfo &info, std::uint32_t rate, int slots, int method);

    CaptureSettings &settings_;
    CaptureState &state_;
    LevelPause &levels_;
    WaveInView &view_;
    mmTimer &mmTimer_;
    audio::DeviceCatalog &catalog_;
    bool manual_;
    bool ending_ = false;       // a buffer asked to end the program
    std::uint64_t handled_ = 0; // slots handled since start
    QList<audio::DeviceInfo> devices_;
    audio::WaveInDevice device_;
    frmWaveIn frmWaveIn_;
    QTimer systemTimer_; // method 1
    int NotifyTimerId = 0;
    QTimer reopenTimer_; // retries after a failure
    bool reopenFailureLogged_ = false;
    bool reopenWanted_ = false; // the device failed and has not been opened again
    std::int64_t lostAtMs_ = 0; // when it failed (monotonic)
    std::uint64_t overrunsSeen_ = 0;
    std::uint64_t lostFramesSeen_ = 0;
    std::function<void()> handOverHook_;
    std::function<void()> bufferHook_;
    struct EarlyOpening {
        audio::DeviceInfo device;
        std::uint32_t rate;
        int slots;
        int method;
    };
    std::optional<EarlyOpening> early_; // started before the settings were loaded, not yet taken
};

} // namespace engine
