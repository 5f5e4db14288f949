#include "recorder/engine/wave_in.h"

#include "base/clock.h"
#include "framework/log.h"
#include "platform/audio/priority.h"

#include <QCoreApplication>
#include <cmath>
#include <exception>

namespace engine {

namespace {

constexpr int MsgDeviceSetChanged = 901;
constexpr int MsgNoDevice = 902;
// A device that went away (a sound server restarted) is tried again soon, so that only
// the time it was away is missing; one that stays away is tried less often.
constexpr int ReopenSoonMs = 250;
constexpr int ReopenLaterMs = 2000;
constexpr std::int64_t ReopenSoonForMs = 10000;

void log(const QString &level, const QString &text) {
    fw::WriteLog({level, text});
}

QString describe(const std::exception_ptr &e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        return QString::fromLocal8Bit(x.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

bool Suitable(const audio::DeviceInfo &d) {
    return (d.dwFormats & (audio::WAVE_FORMAT_4S16 | audio::WAVE_FORMAT_48S16)) != 0;
}

// The names as the settings store them: every device listed, each followed by ";".
QString StoredNames(const QList<audio::DeviceInfo> &devices) {
    QString names;
    for (const audio::DeviceInfo &d : devices) names += d.szPname + QLatin1Char(';');
    return names;
}

// The format flag a device offers for 16-bit stereo at rate.
std::uint32_t StereoFlag(std::uint32_t rate) {
    return rate == 48000 ? audio::WAVE_FORMAT_48S16 : audio::WAVE_FORMAT_4S16;
}

bool SameDevice(const audio::DeviceInfo &a, const audio::DeviceInfo &b) {
    return a.szPname == b.szPname && a.kind == b.kind && a.address == b.address && a.dwFormats == b.dwFormats;
}

} // namespace

WaveIn::WaveIn(CaptureSettings &settings, CaptureState &state, LevelPause &levels, WaveInView &view,
               mmTimer &timer, audio::DeviceCatalog &devices, bool manual)
    : settings_(settings), state_(state), levels_(levels), view_(view), mmTimer_(timer), catalog_(devices),
      manual_(manual) {
    frmWaveIn_.setWindowProc([this](QEvent *e) { return WaveInWindowProc(e); });
    systemTimer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&systemTimer_, &QTimer::timeout, &frmWaveIn_, [this] { BufferTimerProc(); });
    reopenTimer_.setInterval(ReopenSoonMs);
    QObject::connect(&reopenTimer_, &QTimer::timeout, &frmWaveIn_, [this] { reopen(); });
}

WaveIn::~WaveIn() {
    CloseWaveIn();
}

bool WaveIn::FillInputDevices() {
    view_.ClearInputDevices();
    QList<audio::DeviceNote> notes;
    devices_ = catalog_.List(&notes);
    for (const audio::DeviceNote &n : notes)
        log(n.error ? QStringLiteral("ERROR") : QStringLiteral("INFO"), n.text);
    const QString names = StoredNames(devices_);
    for (int id = 0; id < devices_.size(); ++id)
        if (Suitable(devices_[id])) view_.AddInputDevice(devices_[id].szPname, id);
    const int count = view_.InputDeviceCount();
    if (count == 0) {
        log(QStringLiteral("INFO"), view_.MessageText(MsgNoDevice));
        if (!view_.DontAsk()) view_.ShowMessage(MsgNoDevice, WaveInView::Icon::Error);
        return false;
    }
    if (names != settings_.InputDeviceNames || settings_.InputDevice > count - 1) {
        // With no list stored before (a first start) nothing has changed to warn about.
        const bool storedBefore = !settings_.InputDeviceNames.isEmpty();
        settings_.InputDeviceNames = names;
        view_.SelectTab(QStringLiteral("TAB_AUDIO"));
        view_.SetInputDeviceListIndex(0);
        if (storedBefore) {
            log(QStringLiteral("INFO"), view_.MessageText(MsgDeviceSetChanged));
            if (!view_.DontAsk() && !view_.AssistantActive())
                view_.ShowMessage(MsgDeviceSetChanged, WaveInView::Icon::Warning);
        }
    } else {
        view_.SetInputDeviceListIndex(settings_.InputDevice);
    }
    if (settings_.InputDevice >= 0 && settings_.InputDevice < view_.InputDeviceCount())
        state_.InputDeviceId = view_.InputDeviceItemData(settings_.InputDevice);
    return true;
}

bool WaveIn::StartEarly(const StoredCapture &stored) {
    if (early_ || device_.isOpen()) return false;
    const int method = stored.PollRecordingBuffers;
    if (method < 0 || method > 3) return false;
    // The notes are logged when the devices are listed for the window.
    const QList<audio::DeviceInfo> devices = catalog_.List(nullptr);
    if (stored.InputDeviceNames.isEmpty() || StoredNames(devices) != stored.InputDeviceNames) return false;
    QList<int> suitable;
    for (int id = 0; id < devices.size(); ++id)
        if (Suitable(devices[id])) suitable << id;
    if (stored.InputDevice < 0 || stored.InputDevice >= suitable.size()) return false;
    const audio::DeviceInfo &info = devices[suitable[stored.InputDevice]];
    const std::uint32_t rate = stored.Use48kHz ? 48000 : 44100;
    if ((info.dwFormats & StereoFlag(rate)) == 0) return false;
    auto source = catalog_.Source(info);
    const int slots = std::max(1, stored.RecordingBuffers);
    // A failure here is met again, and logged, when the window opens the device.
    if (!source || !device_.open(std::move(source), audio::StereoPcm16(rate), slots, notifyOptions(method), nullptr))
        return false;
    device_.start();
    early_ = EarlyOpening{info, rate, slots, method};
    return true;
}

audio::WaveInDevice::Options WaveIn::notifyOptions(int method) {
    audio::WaveInDevice::Options options;
    options.manual = manual_;
    if (method == 0) {
        options.notify = audio::WaveInDevice::Notify::Window;
        options.window = frmWaveIn_.hWnd();
    } else if (method == 3) {
        options.notify = audio::WaveInDevice::Notify::Function;
        options.function = &WaveIn::WaveInCallback;
        options.instance = frmWaveIn_.hWnd();
    }
    return options;
}

// True when the early opening is the one wanted now; any other is closed, with what it kept.
bool WaveIn::takeEarlyOpening(const audio::DeviceInfo &info, std::uint32_t rate, int slots, int method) {
    if (!early_) return false;
    const bool same = SameDevice(early_->device, info) && early_->rate == rate && early_->slots == slots &&
                      early_->method == method && device_.isOpen() && !device_.failed();
    early_.reset();
    if (!same) {
        device_.close();
        return false;
    }
    // The receiver of methods 0 and 3 is loaded, as for any opening.
    if (method == 0 || method == 3) frmWaveIn_.Load();
    return true;
}

bool WaveIn::OpenWaveIn(int deviceId) {
    const std::uint32_t rate = view_.Use48kHz() ? 48000 : 44100;
    state_.CaptureFormat = audio::StereoPcm16(rate);
    const int method = settings_.PollRecordingBuffers;
    if (method < 0 || method > 3 || deviceId < 0 || deviceId >= devices_.size()) return false;

    const audio::DeviceInfo &info = devices_[deviceId];
    const int slots = std::max(1, settings_.RecordingBuffers);
    QString error;
    // The device started early has kept everything since in its backlog: the slots queued
    // below take it in order.
    bool opened = takeEarlyOpening(info, rate, slots, method);
    if (!opened) {
        if ((info.dwFormats & StereoFlag(rate)) == 0)
            error = QStringLiteral("does not offer 16-bit stereo at %1 Hz").arg(rate);
        else if (auto source = catalog_.Source(info))
            opened = device_.open(std::move(source), state_.CaptureFormat, slots, notifyOptions(method), &error);
        else
            error = QStringLiteral("cannot be opened");
    }
    if (!opened) {
        if (!reopenFailureLogged_)
            log(QStringLiteral("ERROR"), QStringLiteral("capture device %1: %2").arg(info.szPname, error));
        return false;
    }
    state_.WaveInHandle = static_cast<std::intptr_t>(device_.serial());
    overrunsSeen_ = 0;
    lostFramesSeen_ = 0;

    state_.BufferLastFrame = static_cast<int>(state_.CaptureFormat.nAvgBytesPerSec / 4 / 20) - 1;
    const int frames = state_.bufferFrames();
    state_.CaptureBuffers.resize(static_cast<std::size_t>(std::max(1, settings_.RecordingBuffers)));
    for (int slot = 0; slot < static_cast<int>(state_.CaptureBuffers.size()); ++slot) {
        state_.CaptureBuffers[slot].resizeFrames(frames);
        QueueCaptureBuffer(slot);
    }
    state_.PollIndex = 0;
    const int ringSlots = std::max(1, settings_.AudioBuffers);
    state_.AudioRing.assign(static_cast<std::size_t>(ringSlots), AudioBuffer{});
    for (AudioBuffer &b : state_.AudioRing) {
        b.resizeFrames(frames);
        b.header.lpData = b.samples.data();
    }
    state_.LevelRing.assign(static_cast<std::size_t>(ringSlots), 0);
    state_.AudioWriteIndex = 0;
    state_.AudioReadIndex = 0;
    state_.AudioAppends = 0;

    device_.start();
    StartBufferNotification();
    return true;
}

void WaveIn::HandOverCaptured(const std::function<void()> &afterSlots) {
    if (state_.WaveInHandle == 0) return;
    const std::intptr_t opening = state_.WaveInHandle;
    ending_ = false;
    for (;;) {
        const std::uint64_t before = handled_;
        const bool filled = device_.handOverRest();
        handlePending();
        if (ending_ || state_.WaveInHandle != opening) return;
        if (afterSlots) afterSlots();
        if (!filled && handled_ == before) return;
    }
}

void WaveIn::CatchUp() {
    if (state_.WaveInHandle == 0 || ending_) return;
    handlePending();
}

// What the device has told and the notification has not yet handled, in fill order.
void WaveIn::handlePending() {
    const int method = settings_.PollRecordingBuffers;
    if (method == 0 || method == 3) {
        QObject *window = frmWaveIn_.hWnd();
        QCoreApplication::sendPostedEvents(window, audio::WaveInEvent::dataType());
    } else {
        pollLoop();
    }
}

void WaveIn::QueueCaptureBuffer(int slot) {
    AudioBuffer &b = state_.CaptureBuffers[slot];
    b.header.dwUser = static_cast<std::uintptr_t>(slot);
    b.header.lpData = b.samples.data();
    b.header.dwBufferLength = static_cast<std::uint32_t>(b.frames()) * 4;
    device_.addBuffer(&b.header);
}

bool WaveIn::ProcessCaptureBuffer(int slot) {
    AudioBuffer &b = state_.CaptureBuffers[slot];
    if (!levels_.ProcessAudioBuffer(b)) {
        ending_ = true;
        view_.UnloadMainWindow();
        return false;
    }
    ++handled_;
    if (bufferHook_) bufferHook_();
    // The ring may have given the slot another array in exchange for its audio.
    b.header.lpData = b.samples.data();
    b.header.dwFlags.store(0, std::memory_order_relaxed);
    device_.addBuffer(&b.header);
    return true;
}

void WaveIn::StartBufferNotification() {
    switch (settings_.PollRecordingBuffers) {
    case 1:
        if (NotifyTimerId == 0) {
            systemTimer_.start(std::max(1, settings_.RecordInterval));
            NotifyTimerId = systemTimer_.timerId();
        }
        break;
    case 2:
        mmTimer_.setEnabled(true);
        break;
    default:
        break; // 0 and 3: frmWaveIn was loaded when its handle was asked for
    }
}

void WaveIn::StopBufferNotification() {
    switch (settings_.PollRecordingBuffers) {
    case 0:
    case 3:
        frmWaveIn_.Unload();
        break;
    case 1:
        if (NotifyTimerId != 0) {
            systemTimer_.stop();
            NotifyTimerId = 0;
        }
        break;
    case 2:
        mmTimer_.setEnabled(false);
        break;
    default:
        break;
    }
}

void WaveIn::pollLoop() {
    int count = 0;
    while (!state_.CaptureBuffers.empty()) {
        if (!state_.CaptureBuffers[state_.PollIndex].header.done()) {
            state_.MaxBuffersInUse = std::max(state_.MaxBuffersInUse, count);
            break;
        }
        if (!ProcessCaptureBuffer(state_.PollIndex)) return;
        state_.PollIndex = (state_.PollIndex + 1) % static_cast<int>(state_.CaptureBuffers.size());
        ++count;
    }
    noteOverruns();
    if (device_.failed()) captureFailed(QStringLiteral("capture device lost: ") + device_.failure());
}

void WaveIn::BufferTimerProc() {
    try {
        pollLoop();
    } catch (...) {
        systemTimer_.stop(); // NotifyTimerId keeps its value until the device is closed
        captureFailed(QStringLiteral("capture polling failed: ") + describe(std::current_exception()));
    }
}

void WaveIn::PollWaveInBuffers() {
    if (state_.WaveInHandle == 0) return;
    try {
        pollLoop();
    } catch (...) {
        mmTimer_.setEnabled(false);
        captureFailed(QStringLiteral("capture polling failed: ") + describe(std::current_exception()));
    }
}

bool WaveIn::WaveInWindowProc(QEvent *e) {
    auto *ev = static_cast<audio::WaveInEvent *>(e);
    // Messages of an earlier opening find their slot queued again: not ours any more.
    if (state_.WaveInHandle == 0 || ev->serial != state_.WaveInHandle) return true;
    if (e->type() == audio::WaveInEvent::lostType()) {
        captureFailed(QStringLiteral("capture device lost: ") + device_.failure());
        return true;
    }
    bool handled = false;
    for (audio::WaveHeader *header : ev->headers) {
        const auto slot = static_cast<int>(header->dwUser);
        if (slot < 0 || slot >= static_cast<int>(state_.CaptureBuffers.size()) ||
            &state_.CaptureBuffers[slot].header != header || !header->done())
            continue;
        try {
            if (!ProcessCaptureBuffer(slot)) return true;
        } catch (...) {
            captureFailed(QStringLiteral("capture buffer failed: ") + describe(std::current_exception()));
            return true;
        }
        handled = true;
        // The device was closed while the buffer was handled (the program is ending).
        if (state_.WaveInHandle != ev->serial) return true;
    }
    if (handled) measureLag();
    noteOverruns();
    if (handled && handOverHook_) handOverHook_();
    return true;
}

void WaveIn::WaveInCallback(audio::WaveInDevice *hwi, std::uint32_t uMsg, void *dwInstance,
                            audio::WaveHeader *const *dwParam1, int count) {
    const QEvent::Type type =
        uMsg == audio::WIM_DATA ? audio::WaveInEvent::dataType() : audio::WaveInEvent::lostType();
    std::vector<audio::WaveHeader *> headers(dwParam1, dwParam1 + std::max(0, count));
    QCoreApplication::postEvent(static_cast<QObject *>(dwInstance),
                                new audio::WaveInEvent(type, std::move(headers), hwi->serial()));
}

void WaveIn::measureLag() {
    const std::int64_t t = base::clock().monotonicMs();
    if (state_.LastNotifyTime >= 0 && t >= state_.LastNotifyTime) {
        const double n = std::nearbyint(static_cast<double>(t - state_.LastNotifyTime) / 50.0 + 1.0);
        state_.MaxBuffersInUse = std::max(state_.MaxBuffersInUse, static_cast<int>(std::min(n, 32767.0)));
    }
    state_.LastNotifyTime = t;
}

void WaveIn::noteOverruns() {
    const std::uint64_t now = device_.overruns();
    if (now <= overrunsSeen_) return;
    state_.LostBuffers += now - overrunsSeen_;
    state_.LostStretches += now - overrunsSeen_;
    overrunsSeen_ = now;
    const std::uint64_t frames = device_.lostFrames();
    state_.LostFrames += frames - lostFramesSeen_;
    lostFramesSeen_ = frames;
    // Every slot was in use and the backlog was full: the supervisor reports the lost sound.
    state_.MaxBuffersInUse = std::max(state_.MaxBuffersInUse, static_cast<int>(state_.CaptureBuffers.size()));
}

void WaveIn::captureFailed(const QString &why) {
    log(QStringLiteral("ERROR"), why);
    // The gap runs from the last audio the capture thread got, not from the moment this
    // thread got round to the failure (late on a busy machine).
    if (!reopenWanted_) {
        const std::int64_t lastAudio = device_.lastAudioMs();
        lostAtMs_ = lastAudio >= 0 ? lastAudio : base::clock().monotonicMs();
    }
    reopenWanted_ = true;
    // Reopen once the current handler has returned.
    QTimer::singleShot(0, &frmWaveIn_, [this] { reopen(); });
}

void WaveIn::reopen() {
    if (!reopenWanted_) return; // closed meanwhile
    closeDevice();
    const bool ok = OpenWaveIn(state_.InputDeviceId);
    const std::int64_t gapMs = base::clock().monotonicMs() - lostAtMs_;
    if (ok) {
        reopenTimer_.stop();
        reopenWanted_ = false;
        reopenFailureLogged_ = false;
        log(QStringLiteral("INFO"),
            QStringLiteral("capture reopened after a gap of %1 s").arg(double(gapMs) / 1000.0, 0, 'f', 2));
        return;
    }
    reopenFailureLogged_ = true;
    reopenTimer_.setInterval(gapMs < ReopenSoonForMs ? ReopenSoonMs : ReopenLaterMs);
    if (!reopenTimer_.isActive()) reopenTimer_.start();
}

void WaveIn::closeDevice() {
    StopBufferNotification();
    if (state_.WaveInHandle != 0) {
        QCoreApplication::processEvents();
        device_.reset();
        QCoreApplication::processEvents();
        state_.PollIndex = 0;
        device_.close();
        QCoreApplication::processEvents();
        state_.WaveInHandle = 0;
    }
    levels_.state().PeakLeft = 0;
    levels_.state().PeakRight = 0;
}

void WaveIn::CloseWaveIn() {
    reopenTimer_.stop();
    reopenWanted_ = false;
    reopenFailureLogged_ = false;
    closeDevice();
}

void WaveIn::RaisePriority() {
    audio::RaiseThreadPriority();
}

} // namespace engine
