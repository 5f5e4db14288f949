#include "recorder/ui/frm_main.h"

#include "base/convert.h"
#include "framework/app_globals.h"
#include "framework/date_in_language.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/one_line_list.h"
#include "framework/forms/single_instance.h"
#include "framework/forms/tab_strip.h"
#include "framework/forms/user_interaction.h"
#include "framework/locale_formats.h"
#include "framework/localizer.h"
#include "platform/ini/ini.h"
#include "recorder/ui/after_tick_boxes.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/level_meter.h"
#include "recorder/ui/skip_failure.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace rec {

namespace {

struct TabDef {
    const char16_t *caption;
    const char16_t *locKey;
    const char16_t *key;
    const char16_t *tag;
};

// The tabs in their order: design caption, localization key, Key, Tag (help page name).
const TabDef kTabs[] = {
    {u"Recording", u"110", u"TAB_RECORDING", u"recording"},
    {u"Audio Devices", u"130", u"TAB_AUDIO", u"audio"},
    {u"Pause Recognition", u"120", u"TAB_PAUSE", u"pauserecognition"},
    {u"MP3, WMA, ...", u"135", u"TAB_MP3_WMA", u"mp3wma"},
    {u"Options 1", u"150", u"TAB_OPTIONS1", u"options1"},
    {u"Options 2", u"160", u"TAB_OPTIONS2", u"options2"},
    {u" Folders && Files ", u"140", u"TAB_FOLDERS", u"folders"},
    {u"Log file", u"170", u"TAB_LOGFILE", u"logfile"},
    {u"White List", u"190", u"TAB_INCLUDE", u"include"},
    {u"Blacklist", u"200", u"TAB_EXCLUDE", u"exclude"},
    {u"Information", u"180", u"TAB_ABOUT", u"about"},
};

} // namespace

frmMain::frmMain(RecorderContext &ctx, EnginePort &port, const QStringList &commandLine)
    : Form(QStringLiteral("frmMain")), ctx_(ctx), port_(port), commandLine_(commandLine) {
    fw::forms::SetFormLocKey(this, 100);
    setWindowTitle(QStringLiteral("Sonvale"));
    BuildWindow();
    BuildTrayMenu();
    ConnectHandlers();
    RegisterProcedures();
    RegisterSmallWindows();
    port_.Attach(*this);
    qApp->installEventFilter(this);
}

frmMain::~frmMain() {
    if (qApp) qApp->removeEventFilter(this);
    ReleaseSmallWindows();
}

void frmMain::BuildWindow() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 4);
    outer->setSpacing(0);

    tbsMain = make::Control(new fw::forms::TabStrip(this), QStringLiteral("tbsMain"), -1, 0);
    auto *pageHost = new QFrame(this);
    pageHost->setFrameShape(QFrame::StyledPanel);
    pages_ = new QStackedLayout(pageHost);

    using Builder = QWidget *(frmMain::*)();
    const Builder builders[] = {&frmMain::BuildRecordingPage,
                                &frmMain::BuildAudioPage,
                                &frmMain::BuildPausePage,
                                &frmMain::BuildEncoderPage,
                                &frmMain::BuildOptions1Page,
                                &frmMain::BuildOptions2Page,
                                &frmMain::BuildFoldersPage,
                                &frmMain::BuildLogFilePage,
                                nullptr,
                                nullptr,
                                &frmMain::BuildAboutPage};
    for (int i = 0; i < int(std::size(kTabs)); ++i) {
        const TabDef &t = kTabs[i];
        const int tab = tbsMain->addTab(QString::fromUtf16(t.caption));
        tbsMain->setTabToolTip(tab, QString::fromUtf16(t.locKey));
        tabKeys_ << QString::fromUtf16(t.key);
        tabTags_ << QString::fromUtf16(t.tag);
        QWidget *page = builders[i] ? (this->*builders[i])() : BuildWatchListPage(i == 8 ? 0 : 1);
        fw::forms::Named(page, QStringLiteral("picOptions"), i + 1);
        page->setProperty("Tag", tabTags_.last());
        picOptions[i + 1] = page;
        // A page taller than the screen allows scrolls instead of being cut off.
        auto *scroller = new QScrollArea;
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setWidget(page);
        pages_->addWidget(scroller);
    }
    outer->addWidget(tbsMain);
    outer->addWidget(pageHost, 1);

    txtlblF1 = make::TextBox(this, QStringLiteral("txtlblF1"), -1, 1100,
                             QStringLiteral("Help = F1 \u2022 Assistant = F2"));
    txtlblF1->setReadOnly(true);
    txtlblF1->setFrame(false);
    txtlblF1->setAlignment(Qt::AlignRight);
    txtlblF1->setFocusPolicy(Qt::NoFocus);
    txtlblF1->setCursor(Qt::PointingHandCursor);
    QPalette pal = txtlblF1->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, QColor(0, 0, 160));
    txtlblF1->setPalette(pal);
    outer->addSpacing(4);
    outer->addWidget(txtlblF1);

    auto *status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 0, 0);
    lblStatus[1] = make::Label(this, QStringLiteral("lblStatus"), 1, 0, QString());
    lblStatus[3] = make::Label(this, QStringLiteral("lblStatus"), 3, 0, QString());
    for (QLabel *l : {lblStatus[1], lblStatus[3]}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumHeight(l->fontMetrics().height() + 6);
    }
    lblStatus[3]->setAlignment(Qt::AlignCenter);
    lblGetWidth = make::Label(this, QStringLiteral("lblGetWidth"), -1, 0, QString());
    lblGetWidth->setVisible(false);
    status->addWidget(lblStatus[1], 1);
    status->addWidget(lblStatus[3]);
    outer->addLayout(status);

    BuildHiddenControls();

    tmr1Second = new fw::forms::VbTimer(this, QStringLiteral("tmr1Second"), 500);
    tmrGetMediaData = new fw::forms::VbTimer(this, QStringLiteral("tmrGetMediaData"), 500);
    tmrEncodeFile = new fw::forms::VbTimer(this, QStringLiteral("tmrEncodeFile"), 5000);
    tmrEncodeFile->setSingleShot(false);
    tmrVU = new fw::forms::VbTimer(this, QStringLiteral("tmrVU"), 200);
    tmrMsgBox = new fw::forms::VbTimer(this, QStringLiteral("tmrMsgBox"), 1000);
    afterTick_ = new AfterTickBoxes(*this);
}

void frmMain::BuildHiddenControls() {
    // Visible but outside the window: only the first-run help page operates it.
    chkNoStartupInfo =
        make::Check(this, QStringLiteral("chkNoStartupInfo"), -1, 1830,
                    QStringLiteral("&0 Don't display startup info (visible, but must be outside "
                                   "visible area)"));
    chkNoStartupInfo->adjustSize();
    chkNoStartupInfo->move(-10000, 0);

    lstTest = make::Control(new QListWidget(this), QStringLiteral("lstTest"), -1, 0);
    lstTest->setVisible(false);
    txtTest = make::Control(new QPlainTextEdit(this), QStringLiteral("txtTest"), -1, 0);
    txtTest->setVisible(false);

    // Technical information below the window's visible area.
    auto *tech = new QWidget(this);
    tech->setObjectName(QStringLiteral("fraTechnical"));
    auto *techLay = new QHBoxLayout(tech);
    techLay->addWidget(make::Label(tech, QStringLiteral("lblTechnical"), -1, 2400,
                                   QStringLiteral("Technical information (for internal use only)")));
    techLay->addWidget(make::Label(tech, QStringLiteral("lblMaxBuffersCaption"), -1, 2410,
                                   QStringLiteral("Max. # of recording buffers \u00E1 50 msec used:")));
    lblMaxBuffers = make::Label(tech, QStringLiteral("lblMaxBuffers"), -1, 0, QStringLiteral("0"));
    techLay->addWidget(lblMaxBuffers);
    tech->adjustSize();
    tech->move(0, 20000);

    // Plays launched station pages; lies outside the visible area and never validates.
    objWebBrowser = make::Control(new QWidget(this), QStringLiteral("objWebBrowser"), -1, 0);
    objWebBrowser->setProperty("causesValidation", false);
    objWebBrowser->setGeometry(-20000, 0, 520, 620);
}

void frmMain::ConnectHandlers() {
    connect(tbsMain, &fw::forms::TabStrip::currentChanged, this, [this](int) { tbsMain_Click(); });
    fw::forms::OnWidgetClick(txtlblF1, [this] {
        CallIfThere(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"),
                    {tabTags_.value(tbsMain->currentIndex()) + QStringLiteral(".htm"), true});
    });
    ConnectRecordingHandlers();
    ConnectAudioHandlers();
    ConnectPauseHandlers();
    ConnectEncoderHandlers();
    ConnectOptionsHandlers();
    ConnectFolderHandlers();
    ConnectWatchListHandlers();
    ConnectLogFileHandlers();
    ConnectAboutHandlers();
}

void frmMain::RegisterProcedures() {
    auto &p = procedures_;
    p.Add(QStringLiteral("mmTimer"), this, &frmMain::mmTimer_Get);
    p.Add(QStringLiteral("Quit"), this, &frmMain::Quit);
    p.Add(QStringLiteral("SelectTab"), this, &frmMain::SelectTab);
    p.Add(QStringLiteral("txtLengthOfPause_Validate"), this, &frmMain::txtLengthOfPause_Validate);
    p.Add(QStringLiteral("txtSilenceAmplitude_Validate"), this, &frmMain::txtSilenceAmplitude_Validate);
    p.Add(QStringLiteral("txtEndOfSilenceAmplitude_Validate"), this,
          &frmMain::txtEndOfSilenceAmplitude_Validate);
    p.Add(QStringLiteral("chkDetectSilenceByPeak_Click"), this, &frmMain::chkDetectSilenceByPeak_Click);
    p.Add(QStringLiteral("txtQuitAfterSilence_Validate"), this, &frmMain::txtQuitAfterSilence_Validate);
    p.Add(QStringLiteral("txtIgnoreShortSongs_Validate"), this, &frmMain::txtIgnoreShortSongs_Validate);
    p.Add(QStringLiteral("chkIgnoreSilence_Click"), this, &frmMain::chkIgnoreSilence_Click);
    p.Add(QStringLiteral("optEndOfSong_Click"), this, &frmMain::optEndOfSong_Click);
    p.Add(QStringLiteral("txtEndOfSongTimer_Validate"), this, &frmMain::txtEndOfSongTimer_Validate);
    p.Add(QStringLiteral("optDuplicatePartOfSong_Click"), this, &frmMain::optDuplicatePartOfSong_Click);
    p.Add(QStringLiteral("cmdGetEncoder_Click"), this, &frmMain::cmdGetEncoder_Click);
    p.Add(QStringLiteral("chkQuickButtons_Click"), this, &frmMain::chkQuickButtons_Click);
    p.Add(QStringLiteral("cmdAppSearch_Click"), this, &frmMain::cmdAppSearch_Click);
    p.Add(QStringLiteral("mmTimer_Timer"), this, &frmMain::mmTimer_Timer);
    p.Add(QStringLiteral("cmdLaunchURL_Click"), this, &frmMain::cmdLaunchURL_Click);
    p.Add(QStringLiteral("cmdGetStationID_Click"), this, &frmMain::cmdGetStationID_Click);
    p.Add(QStringLiteral("cmdStartStop_Click"), this, &frmMain::cmdStartStop_Click);
    p.Add(QStringLiteral("cmdQuickRecord_Click"), this, &frmMain::cmdQuickRecord_Click);
    p.Add(QStringLiteral("cmdSkipThisRecording_Click"), this, &frmMain::cmdSkipThisRecording_Click);
    RegisterFolderProcedures();
    RegisterWatchListProcedures();
}

// The recording buttons' handlers belong to the engine, which listens to their clicks.
void frmMain::cmdStartStop_Click() {
    Q_EMIT cmdStartStop->clicked(false);
}

void frmMain::cmdQuickRecord_Click() {
    Q_EMIT cmdQuickRecord->clicked(false);
}

void frmMain::cmdSkipThisRecording_Click() {
    Q_EMIT cmdSkipThisRecording->clicked(false);
}

void frmMain::Quit() {
    Unload(fw::forms::vbFormCode);
}

void frmMain::SelectTab(QString tTab) {
    for (int i = 0; i < tabKeys_.size(); ++i)
        if (tabKeys_[i].compare(tTab, Qt::CaseInsensitive) == 0) {
            tbsMain->setCurrentIndex(i);
            return;
        }
}

QString frmMain::SelectedTabKey() const {
    return tabKeys_.value(tbsMain->currentIndex());
}

void frmMain::tbsMain_Click() {
    if (previousTab_ == 0) previousTab_ = 1;
    const int selected = tbsMain->currentIndex();
    if (selected < 0) return;
    if (tabKeys_.value(previousTab_ - 1) == u"TAB_AUDIO") tmrVU->SetEnabled(false);
    previousTab_ = selected + 1;
    const QString tag = tabTags_[selected];
    for (int i = 1; i <= 11; ++i)
        if (picOptions[i]->property("Tag").toString().compare(tag, Qt::CaseInsensitive) == 0) {
            pages_->setCurrentIndex(i - 1);
            break;
        }
    const QString &key = tabKeys_[selected];
    if (key == u"TAB_AUDIO") {
        if (MeterSeen()) StartMeter();
        ShowMixerProgram();
    } else if (key == u"TAB_LOGFILE") {
        // The caption's date is the text two characters after its first "-".
        const QDate today = QDate::currentDate();
        const QString caption = fraLogFile->title();
        const int dash = int(caption.indexOf(u'-'));
        const QString shown = dash >= 0 ? caption.mid(dash + 2).trimmed() : QString();
        const bool readable = fw::ReadShortDateInLanguage(shown).isValid() ||
                              QDate::fromString(shown, QStringLiteral("yyyy-MM-dd")).isValid();
        if (shown == fw::ShortDateInLanguage(today) || txtLogFile->toPlainText().isEmpty() || !readable) {
            ShowLogFile(fw::app().Paths[fw::LogFilePath] + u'/' + today.toString(QStringLiteral("yyyyMMdd")) +
                        QStringLiteral(".log"));
            fraLogFile->setTitle(fw::FormatMsg(7010) + QStringLiteral("- ") + fw::ShortDateInLanguage(today));
        }
    }
}

bool frmMain::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return Form::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this) return false;
    // Seen once, before the focused control (or by the window itself when it is the target).
    if (watched != QApplication::focusWidget() && watched != this) return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    if (keyBusy_) return false;
    keyBusy_ = true;
    const auto mods = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool alt = mods & Qt::AltModifier;
    const QString tag = tabTags_.value(tbsMain->currentIndex());
    bool consumed = true;
    const int count = tbsMain->count();
    switch (ke->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (mods == Qt::ControlModifier && ke->key() == Qt::Key_Tab)
            tbsMain->setCurrentIndex((tbsMain->currentIndex() + 1) % count);
        else if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
            tbsMain->setCurrentIndex(tbsMain->currentIndex() == 0 ? count - 1 : tbsMain->currentIndex() - 1);
        else
            consumed = false;
        break;
    case Qt::Key_F1:
        CallIfThere(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"),
                    {tag + QStringLiteral(".htm"), !alt});
        break;
    case Qt::Key_F2:
        ctx_.AssistantActive = true;
        CallIfThere(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"),
                    {QStringLiteral("wizard.htm"), !alt});
        break;
    case Qt::Key_F3:
        CallIfThere(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"),
                    {QStringLiteral("search.htm"), true});
        break;
    case Qt::Key_F12:
        CallIfThere(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"),
                    {tag + QStringLiteral(".htm"), true});
        break;
    default:
        consumed = false;
    }
    keyBusy_ = false;
    return consumed;
}

void frmMain::changeEvent(QEvent *event) {
    Form::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) FollowMeterVisibility();
    if (event->type() != QEvent::WindowStateChange || resizeBusy_) return;
    resizeBusy_ = true;
    if (windowState() & Qt::WindowMinimized) {
        // Only the notification icon brings a hidden window back: without a notification
        // area the window stays minimized on the task bar.
        if (QSystemTrayIcon::isSystemTrayAvailable() && TrayIcon) {
            // The state goes back to normal while the window is still shown: done on a hidden
            // window, the X11 window system maps it again, an empty frame nobody paints.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            trayPlace_ = geometry().topLeft();
            hide();
        }
    } else if ((windowState() & Qt::WindowMaximized) && !maximizePending_) {
        // Maximizing never stays: it shows or hides the small window instead. Done once the
        // window system has reported the state, which it may report more than once.
        maximizePending_ = true;
        QTimer::singleShot(0, this, [this] {
            maximizePending_ = false;
            resizeBusy_ = true;
            setWindowState(windowState() & ~Qt::WindowMaximized);
            fw::forms::SetCheckValue(chkQuickButtons, fw::forms::CheckValue(chkQuickButtons) == 0 ? 1 : 0);
            resizeBusy_ = false;
        });
    }
    resizeBusy_ = false;
}

void frmMain::showEvent(QShowEvent *event) {
    Form::showEvent(event);
    FollowMeterVisibility();
}

void frmMain::hideEvent(QHideEvent *event) {
    Form::hideEvent(event);
    FollowMeterVisibility();
}

void frmMain::resizeEvent(QResizeEvent *event) {
    Form::resizeEvent(event);
    // The status line keeps its right part as wide as " 00,00% ".
    lblStatus[3]->setFixedWidth(qMax(lblGetWidth->sizeHint().width(), lblStatus[3]->minimumWidth()));
}

void frmMain::WriteIni(const QString &section, const QString &key, const QString &value) {
    ini::WriteString(ctx_.settings.UserIniFile, section, key, value);
}

void frmMain::WriteSourceKey(const QString &key, const QString &value) {
    WriteIni(ctx_.media.SourceName, key, value);
}

void frmMain::ChangedSetting() {
    port_.SettingsChanged(ctx_);
}

void frmMain::ShowPath(QLabel *label, const QString &path) {
    label->setToolTip(path);
    const int width = qMax(label->width(), label->minimumWidth()) - 4;
    label->setText(label->fontMetrics().elidedText(path, Qt::ElideMiddle, qMax(width, 40)));
}

} // namespace rec
