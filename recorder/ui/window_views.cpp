#include "recorder/ui/window_views.h"

#include "framework/forms/user_interaction.h"
#include "framework/forms/validate_number.h"
#include "framework/forms/vb_controls.h"
#include "framework/localizer.h"
#include "platform/audio/capture_devices.h"
#include "platform/process/process.h"
#include "recorder/ui/after_tick_boxes.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/icons.h"
#include "recorder/ui/plain_tool_tip.h"
#include "recorder/ui/skip_failure.h"
#include "recorder/ui/windows/frm_cover_buttons.h"
#include "recorder/ui/windows/small_windows.h"

#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QTimer>

namespace rec {

namespace {

QCheckBox *BoxOf(frmMain &w, RecordingBox box) {
    switch (box) {
    case RecordingBox::chkStartStop0:
        return w.chkStartStop[0];
    case RecordingBox::chkStartStop1:
        return w.chkStartStop[1];
    case RecordingBox::chkStopRecording0:
        return w.chkStopRecording[0];
    case RecordingBox::chkStopRecording1:
        break;
    }
    return w.chkStopRecording[1];
}

} // namespace

int SupervisorWindowView::CheckValue(RecordingBox box) const {
    return fw::forms::CheckValue(BoxOf(w_, box));
}
void SupervisorWindowView::SetCheckValue(RecordingBox box, int value) {
    fw::forms::SetCheckValue(BoxOf(w_, box), value);
}
bool SupervisorWindowView::IsEnabled(RecordingBox box) const {
    return BoxOf(w_, box)->isEnabled();
}
void SupervisorWindowView::SetEnabled(RecordingBox box, bool on) {
    BoxOf(w_, box)->setEnabled(on);
}
QString SupervisorWindowView::RecordingPeriodText() const {
    return w_.txtRecordingPeriod->text();
}
void SupervisorWindowView::SetRecordingPeriodText(const QString &text) {
    w_.txtRecordingPeriod->setText(text);
}
void SupervisorWindowView::SetRecordingPeriodEnabled(bool on) {
    w_.txtRecordingPeriod->setEnabled(on);
}
void SupervisorWindowView::SetStopRecordingLabelEnabled(bool on) {
    w_.lblStopRecording->setEnabled(on);
}
bool SupervisorWindowView::RefuseRecordingPeriod() {
    return fw::forms::ValidateNumber(w_.txtRecordingPeriod, 1, 1440, 1);
}
void SupervisorWindowView::ShowRecordButton(const QString &caption, bool recording) {
    w_.cmdStartStop->setText(caption);
    w_.picStart->setVisible(!recording);
    w_.picStop->setVisible(recording);
    ShowRecordButtonOnSmallWindows(caption, recording);
}
void SupervisorWindowView::ShowSkipEnabled(bool enabled) {
    w_.cmdSkipThisRecording->setEnabled(enabled);
    // The first two arrows are the enabled look, the last two the grey one.
    for (int i = 0; i < 4; ++i) w_.picSkip[i]->setVisible((i < 2) == enabled);
    ShowSkipOnSmallWindows(enabled);
}
int SupervisorWindowView::MsgBox(const QString &text, int style) {
    return fw::forms::MsgBox(text, style, {}, &w_);
}

QString SupervisorWindowView::ProviderCaption() const {
    return w_.lblProvider[0]->text();
}
void SupervisorWindowView::SetProviderCaption(const QString &caption) {
    for (QLabel *l : w_.lblProvider)
        if (l) l->setText(caption);
}
SongLabels SupervisorWindowView::ShownSong() const {
    return {w_.txtStation->text(), w_.txtArtist->text(), w_.txtSong->text(), w_.txtAlbum->text()};
}
void SupervisorWindowView::ShowSongLabels(const SongLabels &labels) {
    w_.txtStation->setText(labels.Station);
    w_.txtArtist->setText(labels.Artist);
    w_.txtSong->setText(labels.Song);
    w_.txtAlbum->setText(labels.Album);
}
void SupervisorWindowView::ShowSongTitle(const SongTitle &title) {
    w_.TrayTip = title.TrayTip.left(63);
    if (w_.TrayIcon) w_.TrayIcon->setToolTip(PlainToolTip(ShownTrayTip(w_.TrayTip)));
    w_.setWindowTitle(title.MainCaption);
    ShowTitleOnSmallWindows(title.QuickButtonsCaption, title.CoverArtist, title.CoverSong);
}
void SupervisorWindowView::LoadCoverImage(const QString &address) {
    if (frmCoverButtons *cover = LoadedCoverButtons()) cover->LoadImage(address);
}
void SupervisorWindowView::ClearTimeRemaining() {
    w_.txtTimeRemaining->clear();
    w_.lblStatus[3]->clear();
}
void SupervisorWindowView::ShowRecordingState(int state) {
    if (w_.TrayIcon) w_.TrayIcon->setIcon(icons::ProgramIcon(state));
    w_.setWindowIcon(icons::ProgramIcon(state));
}
void SupervisorWindowView::SetStatus(int index, const QString &text) {
    if (index >= 0 && index < 4 && w_.lblStatus[index]) w_.lblStatus[index]->setText(text);
}
void SupervisorWindowView::SetMaxBuffersCaption(const QString &text) {
    w_.lblMaxBuffers->setText(text);
}
QString SupervisorWindowView::QuitAfterSilenceText() const {
    return w_.txtQuitAfterSilence->text();
}
bool SupervisorWindowView::PageLoading() const {
    return w_.PageLoading;
}
bool SupervisorWindowView::NoStartupInfo() const {
    return fw::forms::CheckValue(w_.chkNoStartupInfo) != 0;
}
QString SupervisorWindowView::SelectedTabKey() const {
    return w_.SelectedTabKey();
}
void SupervisorWindowView::SelectTab(const QString &key) {
    w_.SelectTab(key);
}
void SupervisorWindowView::SetWizardUrl(const QString &page, bool online) {
    CallIfThere(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"), {page, online});
}

void SupervisorWindowView::StartFirstRunScript(const QString &language) {
    const QString script = w_.Context().ProgramFolder + QStringLiteral("/Kelv1st.sh");
    if (!QFileInfo(script).isExecutable()) return;
    proc::StartOptions opt;
    opt.workingFolder = w_.Context().ProgramFolder;
    proc::Start(script, {language}, opt);
}
bool SupervisorWindowView::EncodeTimerEnabled() const {
    return w_.tmrEncodeFile->Enabled();
}
void SupervisorWindowView::SetEncodeTimerEnabled(bool on) {
    w_.tmrEncodeFile->SetEnabled(on);
}
bool SupervisorWindowView::DontAsk() const {
    return fw::forms::DontAsk();
}
int SupervisorWindowView::MsgBoxAlways(const QString &text, int style) {
    return fw::forms::MsgBoxAlways(text, style, {}, &w_);
}
void SupervisorWindowView::MsgBoxAfterTick(const QString &text, int style, bool always,
                                           std::function<void()> then) {
    w_.AfterTick().Show(text, style, always, std::move(then));
}
void SupervisorWindowView::AfterTick(std::function<void()> step) {
    w_.AfterTick().After(std::move(step));
}
void SupervisorWindowView::UnloadMain() {
    w_.Unload(fw::forms::vbFormCode);
}

void WaveInWindowView::ClearInputDevices() {
    fw::forms::ClearList(w_->cmbInputDevices);
}
void WaveInWindowView::AddInputDevice(const QString &name, int itemData) {
    // The built-in device's name is shown in the user's language; the stored device list
    // keeps the name itself, so a change of language changes no device set.
    const QString own =
        name == audio::DemoDeviceName() ? fw::Localizer().Caption(QStringLiteral("DemoDevice")) : QString();
    fw::forms::AddListItem(w_->cmbInputDevices, own.isEmpty() ? name : own);
    w_->cmbInputDevices->setItemData(w_->cmbInputDevices->count() - 1, itemData);
}
int WaveInWindowView::InputDeviceCount() const {
    return w_->cmbInputDevices->count();
}
int WaveInWindowView::InputDeviceItemData(int index) const {
    return w_->cmbInputDevices->itemData(index).toInt();
}
void WaveInWindowView::SetInputDeviceListIndex(int index) {
    fw::forms::SetListIndex(w_->cmbInputDevices, index);
}
bool WaveInWindowView::Use48kHz() const {
    return fw::forms::CheckValue(w_->chk48kHz) != 0;
}
void WaveInWindowView::SelectTab(const QString &tabKey) {
    w_->SelectTab(tabKey);
}
QString WaveInWindowView::MessageText(int number) const {
    return fw::FormatMsg(number);
}
void WaveInWindowView::ShowMessage(int number, Icon icon) {
    // The device list is filled inside the supervisor's start-up tick: the box opens after it.
    w_->AfterTick().Show(fw::FormatMsg(number),
                         icon == Icon::Error ? fw::forms::vbCritical : fw::forms::vbExclamation, false);
}
bool WaveInWindowView::DontAsk() const {
    return fw::forms::DontAsk();
}
bool WaveInWindowView::AssistantActive() const {
    return w_->Context().AssistantActive;
}
void WaveInWindowView::UnloadMainWindow() {
    w_->Unload(fw::forms::vbFormCode);
}

} // namespace rec
