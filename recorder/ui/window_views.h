#pragma once
// The main window as the supervisor, the recording controls and the capture engine see it:
// thin adapters from their view interfaces onto frmMain's controls.
#include "recorder/engine/wave_in_view.h"
#include "recorder/control/supervisor_view.h"

namespace rec {

class frmMain;

class SupervisorWindowView : public SupervisorView {
public:
    explicit SupervisorWindowView(frmMain &w) : w_(w) {}

    int CheckValue(RecordingBox box) const override;
    void SetCheckValue(RecordingBox box, int value) override;
    bool IsEnabled(RecordingBox box) const override;
    void SetEnabled(RecordingBox box, bool on) override;
    QString RecordingPeriodText() const override;
    void SetRecordingPeriodText(const QString &text) override;
    void SetRecordingPeriodEnabled(bool on) override;
    void SetStopRecordingLabelEnabled(bool on) override;
    bool RefuseRecordingPeriod() override;
    void ShowRecordButton(const QString &caption, bool recording) override;
    void ShowSkipEnabled(bool enabled) override;
    int MsgBox(const QString &text, int style) override;

    QString ProviderCaption() const override;
    void SetProviderCaption(const QString &caption) override;
    SongLabels ShownSong() const override;
    void ShowSongLabels(const SongLabels &labels) override;
    void ShowSongTitle(const SongTitle &title) override;
    void ClearTimeRemaining() override;
    void ShowRecordingState(int state) override;
    void SetStatus(int index, const QString &text) override;
    void SetMaxBuffersCaption(const QString &text) override;
    QString QuitAfterSilenceText() const override;
    bool PageLoading() const override;
    bool NoStartupInfo() const override;
    QString SelectedTabKey() const override;
    void SelectTab(const QString &key) override;
    void SetWizardUrl(const QString &page, bool online) override;
    void StartFirstRunScript(const QString &language) override;
    void LoadCoverImage(const QString &address) override;
    bool EncodeTimerEnabled() const override;
    void SetEncodeTimerEnabled(bool on) override;
    bool DontAsk() const override;
    int MsgBoxAlways(const QString &text, int style) override;
    void MsgBoxAfterTick(const QString &text, int style, bool always, std::function<void()> then) override;
    void AfterTick(std::function<void()> step) override;
    void UnloadMain() override;

private:
    frmMain &w_;
};

// The device list, the 48-kHz box and the messages of the capture engine. Choosing an entry
// in code runs the list's Click handler.
class WaveInWindowView : public engine::WaveInView {
public:
    // The window comes later than the engine that holds this view.
    void Attach(frmMain &w) { w_ = &w; }

    void ClearInputDevices() override;
    void AddInputDevice(const QString &name, int itemData) override;
    int InputDeviceCount() const override;
    int InputDeviceItemData(int index) const override;
    void SetInputDeviceListIndex(int index) override;
    bool Use48kHz() const override;
    void SelectTab(const QString &tabKey) override;
    QString MessageText(int number) const override;
    void ShowMessage(int number, Icon icon) override;
    bool DontAsk() const override;
    bool AssistantActive() const override;
    void UnloadMainWindow() override;

private:
    frmMain *w_ = nullptr;
};

} // namespace rec
