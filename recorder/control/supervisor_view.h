#pragma once
// The main window as the supervisor sees it: the recording frame, the captions that show the
// source and the song, the status line, the tray icon, the small windows, the help window,
// the encode timer, message boxes and the request to end the program.
#include "recorder/control/recording_frame_view.h"

#include <QString>

#include <functional>

namespace rec {

// txtStation, txtArtist, txtSong, txtAlbum.
struct SongLabels {
    QString Station, Artist, Song, Album;
    bool operator==(const SongLabels &) const = default;
};

// Where the current title shows besides the four labels.
struct SongTitle {
    QString TrayTip;             // the notification icon's tip (at most 63 characters)
    QString MainCaption;         // frmMain.Caption
    QString QuickButtonsCaption; // frmQuickButtons.Caption
    QString CoverArtist;         // frmCoverButtons' lblArtist
    QString CoverSong;           // frmCoverButtons' lblSong
    bool operator==(const SongTitle &) const = default;
};

class SupervisorView : public RecordingFrameView {
public:
    // lblProvider(0); setting it sets the copies lblProvider(1) and lblProvider(2) too.
    virtual QString ProviderCaption() const = 0;
    virtual void SetProviderCaption(const QString &caption) = 0;

    virtual SongLabels ShownSong() const = 0;
    virtual void ShowSongLabels(const SongLabels &labels) = 0;
    // Updates the tip of the notification icon (NIM_MODIFY) and the captions.
    virtual void ShowSongTitle(const SongTitle &title) = 0;
    // Empties txtTimeRemaining and lblStatus(3).
    virtual void ClearTimeRemaining() = 0;
    // 0 idle, 1 recording, 2 waiting for the next song: the tray icon picTaskBar(state) and
    // the window's small icon (icon group 100 + state).
    virtual void ShowRecordingState(int state) = 0;

    virtual void SetStatus(int index, const QString &text) = 0; // lblStatus(index)
    virtual void SetMaxBuffersCaption(const QString &text) = 0; // lblMaxBuffers
    virtual QString QuitAfterSilenceText() const = 0;           // txtQuitAfterSilence (minutes)

    virtual bool PageLoading() const = 0;   // a station page from the station list is loading
    virtual bool NoStartupInfo() const = 0; // chkNoStartupInfo is checked
    virtual QString SelectedTabKey() const = 0;
    virtual void SelectTab(const QString &key) = 0;
    // frmWizard.SetUrl(page, online).
    virtual void SetWizardUrl(const QString &page, bool online) = 0;
    // Starts the first-run script of the program folder hidden with the language as its only
    // argument; a missing script is ignored.
    virtual void StartFirstRunScript(const QString &language) = 0;
    // frmCoverButtons.LoadImage(address).
    virtual void LoadCoverImage(const QString &address) = 0;

    virtual bool EncodeTimerEnabled() const = 0; // tmrEncodeFile
    virtual void SetEncodeTimerEnabled(bool on) = 0;

    virtual bool DontAsk() const = 0; // "-dontask"
    // A message box shown even under "-dontask".
    virtual int MsgBoxAlways(const QString &text, int style) = 0;
    // A box opened from a timer: shown once the timer's handler has returned, so the ticks,
    // capture and the ring go on while it is open; then runs after it was closed. always:
    // shown also under "-dontask" (otherwise then runs at once there).
    virtual void MsgBoxAfterTick(const QString &text, int style, bool always, std::function<void()> then) = 0;
    // Runs step after the timer's handler has returned and every box asked for before it was
    // closed.
    virtual void AfterTick(std::function<void()> step) = 0;
    // Ends the program through the main window's normal shutdown. Nothing of the supervisor
    // runs after it.
    virtual void UnloadMain() = 0;
};

} // namespace rec
