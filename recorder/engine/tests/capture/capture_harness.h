#pragma once
// Drives the capture engine without threads or real time: scripted devices whose frames are
// given by a function of the frame number, a main-window stand-in that behaves as the
// device list's Click handler does, and a sink that keeps what pause detection hands on.
#include "framework/app_globals.h"
#include "platform/audio/capture_devices.h"
#include "recorder/engine/buffer_sink.h"
#include "recorder/engine/level_pause.h"
#include "recorder/engine/mm_timer.h"
#include "recorder/engine/wave_in.h"
#include "recorder/engine/wave_in_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace capture_test {

using FrameFn = std::function<void(std::int64_t frame, std::int16_t &left, std::int16_t &right)>;

// Frame n carries n in its left sample and -n in its right (both wrapping at 16 bits).
inline void CountingFrames(std::int64_t n, std::int16_t &l, std::int16_t &r) {
    l = static_cast<std::int16_t>(n);
    r = static_cast<std::int16_t>(-n);
}

class ScriptedSource : public audio::CaptureSource {
public:
    ScriptedSource(FrameFn frames, int chunk, std::int64_t failAfter)
        : frames_(std::move(frames)), chunk_(chunk), failAfter_(failAfter) {}
    bool open(std::uint32_t, QString *) override { return true; }
    int read(std::int16_t *out, int maxFrames, QString *error) override {
        if (failAfter_ >= 0 && next_ >= failAfter_) {
            *error = QStringLiteral("unplugged");
            return -1;
        }
        for (int i = 0; i < maxFrames; ++i, ++next_) frames_(next_, out[2 * i], out[2 * i + 1]);
        return maxFrames;
    }
    int periodFrames() const override { return chunk_; }

private:
    FrameFn frames_;
    int chunk_;
    std::int64_t failAfter_;
    std::int64_t next_ = 0;
};

struct ScriptedDevice {
    QString name;
    std::uint32_t formats = audio::WAVE_FORMAT_4S16 | audio::WAVE_FORMAT_48S16;
    FrameFn frames = CountingFrames;
    int chunk = 1000;
    std::int64_t failAfter = -1; // frames before the device disappears; -1 never
};

class ScriptedCatalog : public audio::DeviceCatalog {
public:
    QList<audio::DeviceInfo> List(QList<audio::DeviceNote> *out) override {
        if (out) *out = notes;
        QList<audio::DeviceInfo> list;
        for (const ScriptedDevice &d : devices) {
            audio::DeviceInfo info;
            info.szPname = d.name;
            info.dwFormats = d.formats;
            list.append(info);
        }
        return list;
    }
    std::unique_ptr<audio::CaptureSource> Source(const audio::DeviceInfo &info) override {
        ++opened;
        for (const ScriptedDevice &d : devices)
            if (d.name == info.szPname)
                return std::make_unique<ScriptedSource>(d.frames, d.chunk, d.failAfter);
        return nullptr;
    }
    std::vector<ScriptedDevice> devices;
    QList<audio::DeviceNote> notes;
    int opened = 0;
};

// Keeps every buffer handed on; can refuse (no file) or throw once.
class RecordingSink : public engine::BufferSink {
public:
    bool WriteBufferToWav(const engine::AudioBuffer &b, bool endOfSong) override {
        if (throwOnce) {
            throwOnce = false;
            throw std::runtime_error("disk on fire");
        }
        buffers.push_back(
            std::vector<std::int16_t>(b.samples.begin(), b.samples.begin() + b.bytesRecorded() / 2));
        ends.push_back(endOfSong);
        return !refuse;
    }
    std::vector<std::vector<std::int16_t>> buffers;
    std::vector<bool> ends;
    bool refuse = false;
    bool throwOnce = false;
};

class FakeView : public engine::WaveInView {
public:
    void ClearInputDevices() override { entries.clear(); }
    void AddInputDevice(const QString &name, int itemData) override { entries.push_back({name, itemData}); }
    int InputDeviceCount() const override { return static_cast<int>(entries.size()); }
    int InputDeviceItemData(int index) const override { return entries[index].second; }
    // As the list's Click handler: close, reopen, remember the choice.
    void SetInputDeviceListIndex(int index) override {
        listIndex = index;
        if (!waveIn) return;
        waveIn->CloseWaveIn();
        openedOk = waveIn->OpenWaveIn(entries[index].second);
        if (settings && index != settings->InputDevice) settings->InputDevice = index;
    }
    bool Use48kHz() const override { return use48; }
    void SelectTab(const QString &tab) override { tabs << tab; }
    QString MessageText(int number) const override { return QStringLiteral("message %1").arg(number); }
    void ShowMessage(int number, Icon icon) override { shown.push_back({number, icon}); }
    bool DontAsk() const override { return dontAsk; }
    bool AssistantActive() const override { return assistant; }
    void UnloadMainWindow() override { ++unloads; }

    std::vector<std::pair<QString, int>> entries;
    int listIndex = -1;
    bool openedOk = false;
    bool use48 = false;
    QStringList tabs;
    std::vector<std::pair<int, Icon>> shown;
    bool dontAsk = false;
    bool assistant = false;
    int unloads = 0;
    engine::WaveIn *waveIn = nullptr;
    engine::CaptureSettings *settings = nullptr;
};

// Points the daily log at a temporary folder for the life of the object.
class LogFolder {
public:
    LogFolder() {
        saved_ = fw::app().Paths[fw::LogFilePath];
        fw::app().Paths[fw::LogFilePath] = dir_.path();
        fw::app().LogToFile = true;
    }
    ~LogFolder() { fw::app().Paths[fw::LogFilePath] = saved_; }
    QString text() const {
        QString all;
        for (const QString &f : QDir(dir_.path()).entryList({QStringLiteral("*.log")})) {
            QFile file(QDir(dir_.path()).filePath(f));
            if (file.open(QIODevice::ReadOnly)) all += QString::fromUtf8(file.readAll());
        }
        return all;
    }

private:
    QTemporaryDir dir_;
    QString saved_;
};

// The engine on scripted devices, driven by hand.
struct CaptureHarness {
    explicit CaptureHarness(int method = 0, bool manual = true, audio::DeviceCatalog *devices = nullptr) {
        settings.PollRecordingBuffers = method;
        settings.InputDevice = 0;
        pause.PauseDetectionMode = engine::PausePassThrough;
        timer.setDelay(150);
        timer.setInterval(50);
        timer.setResolution(1);
        waveIn = std::make_unique<engine::WaveIn>(settings, capture, levels, view, timer,
                                                  devices ? *devices : catalog, manual);
        view.waveIn = waveIn.get();
        view.settings = &settings;
        QObject::connect(&timer, &engine::mmTimer::Timer, [this] { waveIn->PollWaveInBuffers(); });
    }
    ~CaptureHarness() { waveIn->CloseWaveIn(); }

    // Every frame handed on so far, in order.
    std::vector<std::int16_t> received() const {
        std::vector<std::int16_t> all;
        for (const auto &b : sink.buffers) all.insert(all.end(), b.begin(), b.end());
        return all;
    }
    // Lists the scripted devices and opens the first.
    bool open() {
        settings.InputDeviceNames.clear();
        return waveIn->FillInputDevices() && view.openedOk;
    }
    // Feeds frames until n more slots are filled (counting from the device's first frame, so
    // that what one call reads beyond its slots counts toward the next call).
    void feedSlots(int n) {
        if (capture.WaveInHandle != fedHandle) {
            fedHandle = capture.WaveInHandle;
            fedFrames = 0;
            slotsAsked = 0;
        }
        slotsAsked += n;
        const std::int64_t want = static_cast<std::int64_t>(slotsAsked) * capture.bufferFrames();
        while (fedFrames < want) {
            const int got = waveIn->device().pump();
            if (got < 0) return;
            fedFrames += got;
        }
    }
    std::intptr_t fedHandle = 0;
    std::int64_t fedFrames = 0;
    int slotsAsked = 0;

    // Lets the notification method hand the finished slots on.
    void notify() {
        if (settings.PollRecordingBuffers == 1)
            waveIn->BufferTimerProc();
        else if (settings.PollRecordingBuffers == 2)
            waveIn->PollWaveInBuffers();
        QCoreApplication::sendPostedEvents();
    }

    LogFolder log;
    engine::CaptureSettings settings;
    engine::CaptureState capture;
    engine::PauseSettings pauseSettings;
    engine::LevelState pause;
    RecordingSink sink;
    engine::LevelPause levels{capture, pauseSettings, pause, sink};
    FakeView view;
    engine::mmTimer timer;
    ScriptedCatalog catalog;
    std::unique_ptr<engine::WaveIn> waveIn;
};

} // namespace capture_test
