#pragma once
// frmMain, the recorder's main window: its load is the start-up of the program, its unload
// the orderly shutdown; the tabs hold the recorder's controls, named as the program names
// them. Each tab's controls and handlers live in their own tab_*.cpp file.
#include "framework/forms/form.h"
#include "framework/forms/vb_controls.h"
#include "recorder/control/command_line.h"
#include "recorder/ui/engine_port.h"
#include "recorder/control/recorder_context.h"
#include "recorder/engine/recording_folder_lock.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

class QListWidget;
class QPlainTextEdit;
class QScrollBar;
class QSlider;
class QMenu;
class QStackedLayout;

namespace fw::forms {
class OneLineList;
class PictureBox;
class SingleInstance;
class TabStrip;
} // namespace fw::forms

namespace rec {

class AfterTickBoxes;
class LevelMeter;
class StationBrowser;

class frmMain : public fw::forms::Form {
    Q_OBJECT
public:
    // ctx and port outlive the window. commandLine: the program's arguments after its name.
    frmMain(RecorderContext &ctx, EnginePort &port, const QStringList &commandLine);
    ~frmMain() override;

    RecorderContext &Context() { return ctx_; }
    EnginePort &Port() { return port_; }
    LevelMeter &Meter() { return *meter_; }
    // Boxes and dialogs the timers, capture and the media-data poll open.
    AfterTickBoxes &AfterTick() { return *afterTick_; }
    bool EndedEarly() const { return endedEarly_; }

    // Public procedures (also callable by name from help pages).
    void Quit();
    void SelectTab(QString tTab);
    QString SelectedTabKey() const;
    void txtLengthOfPause_Validate(bool &Cancel);
    void txtSilenceAmplitude_Validate(bool &Cancel);
    void txtEndOfSilenceAmplitude_Validate(bool &Cancel);
    void chkDetectSilenceByPeak_Click();
    void txtQuitAfterSilence_Validate(bool &Cancel);
    void txtIgnoreShortSongs_Validate(bool &Cancel);
    void chkIgnoreSilence_Click();
    void optEndOfSong_Click(std::int16_t Index);
    void txtEndOfSongTimer_Validate(bool &Cancel);
    void optDuplicatePartOfSong_Click(std::int16_t Index);
    void cmdGetEncoder_Click(std::int16_t Index);
    void chkQuickButtons_Click();
    void cmdAppSearch_Click(std::int16_t Index);
    void cmdAutoInput_Click();
    void cmdAGC_Click();
    void cmdOpenMixer_Click();
    void cmdResetMixerSettings_Click();
    void cmdSaveMixerSettings_Click();
    void vscMultiplier_Change();
    void vscMultiplier_Scroll();
    void cmdAutoPauseParams_Click();
    void cmdLaunchURL_Click();
    void cmdGetStationID_Click();

    // A station page launched from the station list is loading in objWebBrowser.
    bool PageLoading = false;
    // objWebBrowser's browser, and the program's own window the web-page provider searches.
    StationBrowser *stationBrowser = nullptr;
    void cmdStartStop_Click();
    void cmdQuickRecord_Click();
    void cmdSkipThisRecording_Click();
    // Folders, log file and information tabs.
    void cmdGetDir_Click(std::int16_t Index);
    void cmdNews_Click();
    void cmdCheckUpdateNow_Click();
    void cmdDeleteLogFiles_Click();
    void cmdOpenLogFile_Click();
    // Watch-list tabs. AddToWatchList trims the caller's Song.
    void cmdAddToWatchList_Click(std::int16_t Index);
    void AddToWatchList(std::int16_t Index, QString &Song);
    void cmdDeleteFromWatchList_Click(std::int16_t Index);

    // The notification icon: a double click (or the single activation of a tray that reports
    // no double clicks) restores the window; the menu items 10, 15, 20 and 90.
    void TrayIcon_Activated(QSystemTrayIcon::ActivationReason reason);
    void mnuTaskbarItem_Click(int Index);
    // The multimedia timer's event: polls the capture buffers; the argument is not used.
    void mmTimer_Timer(std::int32_t lMilliseconds);
    // The multimedia-timer control (the engine's), configured at start and off until capture
    // switches it on; "mmTimer" by name reads it.
    QObject *mmTimer = nullptr;
    void mmTimer_Get() {}
    QAction *mnuTaskbarItem(int Index) const;

    // The screen's twips per pixel (whole numbers), as positions in the INI are kept in twips.
    int TwipsPerPixelX = 15;
    int TwipsPerPixelY = 15;

    // Shows a path in a folder label: full path as tool tip, shortened caption.
    void ShowPath(QLabel *label, const QString &path);

    // ---- controls, by tab ----
    fw::forms::TabStrip *tbsMain = nullptr;
    QWidget *picOptions[12] = {}; // 1..11: the tab pages
    QLabel *lblStatus[4] = {};    // 1 and 3: the status line
    QLabel *lblGetWidth = nullptr;
    QLineEdit *txtlblF1 = nullptr;
    QCheckBox *chkNoStartupInfo = nullptr;
    QListWidget *lstTest = nullptr;
    QPlainTextEdit *txtTest = nullptr;
    QLabel *lblMaxBuffers = nullptr;
    QWidget *objWebBrowser = nullptr;

    // Recording
    QGroupBox *fraRecording = nullptr;
    QCheckBox *chkStartStop[2] = {};
    QCheckBox *chkStopRecording[2] = {};
    QLineEdit *txtRecordingPeriod = nullptr;
    QLabel *lblStopRecording = nullptr;
    QPushButton *cmdStartStop = nullptr;
    QLabel *picStart = nullptr;
    QLabel *picStop = nullptr;
    QPushButton *cmdQuickRecord = nullptr;
    QPushButton *cmdSkipThisRecording = nullptr;
    QLabel *picSkip[4] = {};
    QGroupBox *fraCurrentSong = nullptr;
    QCheckBox *chkStationDataEnable = nullptr;
    QLabel *lblStationDataEnable = nullptr;
    QLabel *lblProvider[3] = {};
    QLabel *lblMedia[5] = {};
    QLabel *txtStation = nullptr;
    QLabel *txtArtist = nullptr;
    QLabel *txtSong = nullptr;
    QLabel *txtAlbum = nullptr;
    QLabel *txtTimeRemaining = nullptr;
    QPushButton *cmdGetStationID = nullptr;
    QComboBox *cmbURL = nullptr;
    QPushButton *cmdLaunchURL = nullptr;

    // Audio devices
    QComboBox *cmbInputDevices = nullptr;
    QCheckBox *chk48kHz = nullptr;
    QPushButton *cmdAutoInput = nullptr;
    QPushButton *cmdAGC = nullptr;
    QPushButton *cmdAutoPauseParams = nullptr;
    QCheckBox *chkMixerAutoUpdate = nullptr;
    QPushButton *cmdOpenMixer = nullptr;
    QPushButton *cmdResetMixerSettings = nullptr;
    QPushButton *cmdSaveMixerSettings = nullptr;
    fw::forms::PictureBox *picVUMeter = nullptr;
    QScrollBar *vscMultiplier = nullptr;
    QLabel *lblMultiplier = nullptr;
    fw::forms::PictureBox *picHistogram = nullptr;
    QLabel *lblHistogramMax = nullptr;
    QLabel *lblHistogramMin = nullptr;

    // Pause recognition
    QLineEdit *txtLengthOfPause = nullptr;
    QLineEdit *txtSilenceAmplitude = nullptr;
    QLineEdit *txtEndOfSilenceAmplitude = nullptr;
    QCheckBox *chkDetectSilenceByPeak = nullptr;
    QLineEdit *txtQuitAfterSilence = nullptr;
    QLabel *lblQuitAfterSilence[2] = {};
    QCheckBox *chkIgnoreSilence = nullptr;
    QLabel *txtIgnoreSilence = nullptr;
    QLineEdit *txtIgnoreShortSongs = nullptr;
    std::unique_ptr<fw::forms::OptionArray> optEndOfSong;
    QLineEdit *txtEndOfSongTimer = nullptr;
    std::unique_ptr<fw::forms::OptionArray> optDuplicatePartOfSong;
    QSlider *sldEndOfSongThreshold[2] = {};
    QLabel *lblEndOfSongThreshold[7] = {};

    // Encoder
    std::unique_ptr<fw::forms::OptionArray> optEncoder;
    QComboBox *cmbMP3 = nullptr;
    QComboBox *cmbOgg = nullptr;
    QComboBox *cmbWMA44 = nullptr;
    QComboBox *cmbWMA48 = nullptr;
    QPushButton *cmdGetEncoder[2] = {};

    // Options 1
    QCheckBox *chkDisableSoundScheme = nullptr;
    QCheckBox *chkDelayUnload = nullptr;
    QCheckBox *chkQuitAfterRecording = nullptr;
    QCheckBox *chkDelTemp = nullptr;
    QCheckBox *chkDelTempFolder = nullptr;
    QCheckBox *chkEncodeOffline = nullptr;
    QCheckBox *chkNormalize = nullptr;
    QCheckBox *chkRestartRadioIfSilent = nullptr;
    QCheckBox *chkQuickButtons = nullptr;
    QCheckBox *chkStoreCoverImage = nullptr;
    fw::forms::OneLineList *lstBufferFlag = nullptr;
    fw::forms::OneLineList *lstEncodeDelay = nullptr;

    // Options 2
    QLineEdit *txtLowTempSpace = nullptr;
    QLineEdit *txtLowMusicSpace = nullptr;
    QCheckBox *chkStartApp = nullptr;
    QLineEdit *txtStartApp = nullptr;
    QLineEdit *txtStartAppCommandLine = nullptr;
    QCheckBox *chkStopApp = nullptr;
    QLineEdit *txtStopApp = nullptr;
    QLineEdit *txtStopAppCommandLine = nullptr;
    QPushButton *cmdAppSearch[2] = {};
    QPushButton *cmdApply[2] = {};

    // Folders
    QLabel *txtPath[3] = {};
    QPushButton *cmdGetDir[3] = {};
    QCheckBox *chkUseMusicSubfolder = nullptr;
    QLineEdit *txtMusicFolderTemplate = nullptr;
    QLineEdit *txtMusicFileTemplate[2] = {};

    // Log file
    QGroupBox *fraLogFile = nullptr;
    QPlainTextEdit *txtLogFile = nullptr;
    QPushButton *cmdDeleteLogFiles = nullptr;
    QPushButton *cmdOpenLogFile = nullptr;

    // Watch lists (0 Include, 1 Exclude)
    QListWidget *lstWatch[2] = {};
    QLineEdit *txtWatch[2] = {};
    QPushButton *cmdAddToWatchList[2] = {};
    QPushButton *cmdDeleteFromWatchList[2] = {};
    QPushButton *cmdEditWatchList[2] = {};
    QCheckBox *chkAutoExclude = nullptr;
    std::int16_t DragButton = 0; // buttons held during the last drag over a list: 1 left, 2 right

    // Information
    QLabel *picTaskBar[4] = {};
    QLabel *picLogo = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblHomePage = nullptr;
    QLabel *lblMailTo = nullptr;
    QPushButton *cmdNews = nullptr;
    QPushButton *cmdCheckUpdateNow = nullptr;

    // Timers (their ticks belong to the supervisor).
    fw::forms::VbTimer *tmr1Second = nullptr;
    fw::forms::VbTimer *tmrGetMediaData = nullptr;
    fw::forms::VbTimer *tmrEncodeFile = nullptr;
    fw::forms::VbTimer *tmrVU = nullptr;
    fw::forms::VbTimer *tmrMsgBox = nullptr;
    // After a supervisor tick: the timer's next tick delayMs from now (the engine gives the
    // middle of the supervisor's next second).
    void PaceSupervisorTick(int delayMs);
    // Adds the icon to a notification area that appeared after the start (every 5 s).
    void WatchForTray();

    // Values the start-up keeps for later handlers.
    QSystemTrayIcon *TrayIcon = nullptr;
    QMenu *mnuTaskbar = nullptr;
    bool TrayTriggerOnly = false; // the tray reports activations, never double clicks
    QString TrayTip;
    QWidget *ActiveOverlay = nullptr;
    double ScaleFactorX = 1, ScaleFactorY = 1;

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool &cancel, int unloadMode) override;
    void Form_Unload(bool &cancel) override;
    void Form_Released() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Layout of the window and of each tab page.
    void BuildWindow();
    QWidget *BuildRecordingPage();
    QWidget *BuildAudioPage();
    QWidget *BuildPausePage();
    QWidget *BuildEncoderPage();
    QWidget *BuildOptions1Page();
    QWidget *BuildOptions2Page();
    QWidget *BuildFoldersPage();
    QWidget *BuildLogFilePage();
    QWidget *BuildWatchListPage(int index);
    QWidget *BuildAboutPage();
    void BuildHiddenControls();
    void ConnectHandlers();
    void ConnectRecordingHandlers();
    void ConnectStationBrowser();
    void ConnectAudioHandlers();
    void ConnectPauseHandlers();
    void ConnectEncoderHandlers();
    void ConnectOptionsHandlers();
    void ConnectOptions2Handlers();
    void ConnectFolderHandlers();
    void ConnectWatchListHandlers();
    void ConnectLogFileHandlers();
    void ConnectAboutHandlers();
    void RegisterProcedures();
    void RegisterFolderProcedures();
    void RegisterWatchListProcedures();

    // Start-up and shutdown steps.
    void AddEncoderFolderToPath();
    void DetectEncoders();
    // The first start's language: the chooser, or unattended the language it would preselect.
    // A quit signal while the chooser is open closes it and ends the start.
    void ChooseLanguage();
    // The log folder, and the private recording folder; the reason it is refused, else "".
    QString CreateWorkingFolders();
    void PaceFirstTicks();
    void RestoreWindowPosition();
    void ApplySwitches();
    void StartUserProgram(QCheckBox *chk, QLineEdit *file, QLineEdit *params);
    void AddTrayIcon();
    void BuildTrayMenu();
    void RestoreFromTray();
    void RegisterSmallWindows();
    void ReleaseSmallWindows();
    void ShowForms();
    void DeleteTemporaryFolder();
    void ReportDeferred();
    void SaveWindowPlacement();
    void StopTimers();

    // Handlers.
    void tbsMain_Click();
    void chkStationDataEnable_Click();
    void ShowLogFile(const QString &path);
    QString PickLogFile();
    bool StoreFolder(int index, const QString &chosen);
    void OpenLink(const QString &address, bool mail);
    void FillWatchListBoxes();
    void FillWatchListBox(int index);
    void RefreshWatchList(int index);
    void cmdEditWatchList_Click(int index);
    bool lstWatch_DragEvent(int index, QEvent *e);
    void lstWatch_OLEDragDrop(int index, const QStringList &files);
    void ChangedSetting();
    void WriteIni(const QString &section, const QString &key, const QString &value);
    void WriteSourceKey(const QString &key, const QString &value);
    void CheckBoxToIni(QCheckBox *c, const QString &key, bool *global);
    void QualityClick(QComboBox *list, std::int16_t *global, const QString &key, int encoder);
    void SpaceValidate(QLineEdit *box, std::int32_t *global, const QString &key, bool &Cancel);
    void ProgramLostFocus(QLineEdit *box, const QString &key);
    QString PickProgram();
    void lstBufferFlag_Scroll();
    void lstEncodeDelay_Scroll();
    void sldEndOfSongThreshold_Change(int Index);
    void sldEndOfSongThreshold_Scroll(int Index);
    void tmrVU_Timer();
    // The quality lists' entries in the user's language, where the language file names them.
    void LocalizeQualityNames();
    // The meter runs while its tab is selected and the window is seen (shown, not minimized).
    bool MeterSeen() const;
    void StartMeter();
    void FollowMeterVisibility();
    void ShowMixerProgram();

    RecorderContext &ctx_;
    EnginePort &port_;
    CommandLine commandLine_;
    std::unique_ptr<LevelMeter> meter_;
    AfterTickBoxes *afterTick_ = nullptr;
    std::unique_ptr<fw::forms::SingleInstance> instance_;
    engine::RecordingFolderLock folderLock_; // held for the whole run
    QStackedLayout *pages_ = nullptr;
    QStringList tabKeys_, tabTags_;
    int previousTab_ = 0;
    bool keyBusy_ = false;
    bool resizeBusy_ = false;
    bool maximizePending_ = false;
    // Where the window stood when it went to the tray: shown again there, as a window the
    // window manager placed itself would otherwise be placed anew.
    std::optional<QPoint> trayPlace_;
    bool bufferFlagChanged_ = false;
    bool endedEarly_ = false;
    // A quit signal came while the language chooser was open.
    bool quitInChooser_ = false;
    // The language chooser while it is open; a second start brings it forward instead of the
    // main window, which is not shown before it is finished.
    QPointer<QWidget> chooser_;
    QString chooserOffer_; // the language it offered, for the log when none was chosen
    bool formsShown_ = false;
    // The language an unattended first start took, for the log.
    QString unattendedLanguage_;
    int exitCode_ = 0; // the process's status after the shutdown: not 0 when it refused to start
    bool hideAtStart_ = false;
    bool timersStopped_ = false; // by the shutdown: showing the window starts no meter then
    bool showingLog_ = false;
    std::int64_t trayWatchDue_ = -1;        // next look for a notification area that comes later
    QStringList smallWindowMakers_;         // the small windows' makers this window set
    QList<QPointer<QWidget>> smallWindows_; // the small windows made by them
};

} // namespace rec
