// The start-up of the recorder: frmMain's load, in its fixed order.
#include "base/convert.h"
#include "framework/app_globals.h"
#include "framework/forms/dlg_language.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/localize_controls.h"
#include "framework/forms/mouse_pointer.h"
#include "framework/forms/scale_form.h"
#include "framework/forms/single_instance.h"
#include "framework/forms/tab_strip.h"
#include "framework/forms/twips.h"
#include "framework/forms/user_interaction.h"
#include "framework/hardcore_tools.h"
#include "framework/localizer.h"
#include "framework/log.h"
#include "framework/quit_signals.h"
#include "platform/ini/ini.h"
#include "platform/shell/folders.h"
#include "platform/shell/temp_folder.h"
#include "recorder/engine/encoders_present.h"
#include "recorder/engine/leftover_wavs.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/icons.h"
#include "recorder/ui/load_settings.h"
#include "recorder/ui/skip_failure.h"
#include "recorder/ui/windows/frm_cover_buttons.h"
#include "recorder/ui/windows/small_window_place.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>

#include <memory>

namespace rec {

using namespace fw::forms;

namespace {

QString ProductName() {
    const QString p = shell::GetVersionInfo().productName;
    return p.isEmpty() ? QStringLiteral("Sonvale") : p;
}

QString ProgramFileName() {
    const QString n = shell::ProgramName();
    return n.isEmpty() ? QStringLiteral("sonvale") : n;
}

// The folder of a program path including its last "/", "" when it has none.
QString FolderOf(const QString &file) {
    const int slash = int(file.lastIndexOf(u'/'));
    return slash < 0 ? QString() : file.left(slash + 1);
}

// Long enough for the monotonic clock to pass the supervisor's first second.
constexpr int kSecondTickDelayMs = 5;

} // namespace

void frmMain::Form_Load() {
    auto hourglass = std::make_unique<clsMousePointer>();
    ctx_.UpdateSwitch = commandLine_.Has(QStringLiteral("-update"));

    instance_ = std::make_unique<SingleInstance>(ProgramFileName());
    if (!ctx_.UpdateSwitch && instance_->ActivateRunning()) {
        endedEarly_ = true;
        port_.EndProcess(0);
        return;
    }
    instance_->Listen();
    connect(instance_.get(), &SingleInstance::ActivateRequested, this, [this] {
        if (chooser_)
            BringToFront(chooser_);
        else if (formsShown_)
            BringToFront(this);
    });

    const auto &v = shell::GetVersionInfo();
    lblVersion->setText(QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision));
    const fw::forms::TwipsPerPixel twips = fw::forms::ScreenTwipsPerPixel(this);
    TwipsPerPixelX = twips.x;
    TwipsPerPixelY = twips.y;
    ScaleFactorX = TwipsPerPixelX / 12.0;
    ScaleFactorY = TwipsPerPixelY / 12.0;

    // From here on a failing step is skipped.
    SkipFailure([&] { AddEncoderFolderToPath(); });
    port_.RaisePriority();
    SkipFailure([&] { LoadSettings(*this, ctx_.ProgramFolder, ProductName()); });
    SkipFailure([&] { DetectEncoders(); });
    SkipFailure([&] {
        if (fw::Language().isEmpty()) {
            hourglass.reset();
            ChooseLanguage();
            hourglass = std::make_unique<clsMousePointer>();
        }
        LocalizeControls(this);
        LocalizeQualityNames();
        // The room for the texts is made once they are known.
        fw::forms::ScaleForm(this, true);
    });
    lblGetWidth->setText(QStringLiteral(" 00,00% "));
    lblStatus[3]->setFixedWidth(lblGetWidth->sizeHint().width());
    QString folderProblem;
    SkipFailure([&] { folderProblem = CreateWorkingFolders(); });
    fw::WriteLog({QStringLiteral("START")});
    if (!unattendedLanguage_.isEmpty())
        fw::WriteLog({QStringLiteral("LANGUAGE"), unattendedLanguage_,
                      fw::LogText(QStringLiteral("languagetaken"), QStringLiteral("taken without asking"))});
    if (quitInChooser_) {
        // The signal's shutdown, as soon as the window it ends is there.
        // No language was chosen: the line is in the one the chooser offered.
        QString line = fw::FormatMsgIn(chooserOffer_, QStringLiteral("languagenochoice"));
        if (line.isEmpty()) line = QStringLiteral("no choice: the start was ended");
        fw::WriteLog({QStringLiteral("LANGUAGE"), line});
        hourglass.reset();
        ctx_.flags.QuitRequested = true;
        Unload(vbFormCode);
        return;
    }
    if (!folderProblem.isEmpty()) {
        // Songs waiting there could be read or swapped by someone else: the run ends.
        fw::WriteLog({QStringLiteral("ERROR"), folderProblem});
        hourglass.reset();
        if (!commandLine_.Has(QStringLiteral("-dontask"))) MsgBoxAlways(folderProblem, vbCritical);
        exitCode_ = kExitRefusedToStart;
        Unload(vbFormCode);
        return;
    }
    // What a killed run left unfinished becomes playable again, for the offline encoder; while
    // another recorder runs (one started with "-update" runs beside the first), its WAVs are
    // still being written and stay as they are.
    SkipFailure([&] {
        const QString recordingFolder = fw::app().Paths[fw::TempPath] + u'/' + ProgramFileName();
        if (folderLock_.TakeAlone(recordingFolder)) engine::RepairLeftoverWavs(recordingFolder);
        folderLock_.Share();
    });
    port_.MixerTakeSnapshot();
    SkipFailure([&] { RestoreWindowPosition(); });

    if (commandLine_.Has(QStringLiteral("-regclasses"))) {
        MsgBoxAlways(fw::FormatMsg(909), vbInformation);
        hourglass.reset();
        Unload(vbFormCode);
        return;
    }
    SkipFailure([&] { ApplySwitches(); });
    SkipFailure([&] { StartUserProgram(chkStartApp, txtStartApp, txtStartAppCommandLine); });
    SkipFailure([&] { AddTrayIcon(); });
    SkipFailure([&] {
        SetCheckValue(chkStationDataEnable, ctx_.media.ProvidersEnable ? 1 : 0);
        if (!ctx_.media.ProvidersEnable) chkStationDataEnable_Click();
    });
    ctx_.flags.CaptureToFile = true;
    ChangedSetting();
    tmr1Second->SetEnabled(true);
    PaceFirstTicks();
    tmrEncodeFile->setInterval(qMax(100, ctx_.settings.EncodeDelay));
    formsShown_ = true;
    SkipFailure([&] { ShowForms(); });
    hourglass.reset();
    QCoreApplication::processEvents();
    SkipFailure([&] { FillWatchListBoxes(); });
    if (ctx_.UpdateSwitch) SkipFailure([&] { port_.CheckForUpdate(true); });
}

void frmMain::PaceFirstTicks() {
    // The supervisor's first tick (which starts nothing) comes as soon as the window runs. Its
    // first second ends with that tick, so the second tick (which opens the capture device)
    // follows a few milliseconds later. From then on the engine paces the ticks
    // (PaceSupervisorTick); the timer's own interval is only for a window without one.
    const int interval = tmr1Second->interval();
    tmr1Second->setInterval(0);
    auto ticks = std::make_shared<int>(0);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(tmr1Second, &QTimer::timeout, this, [this, interval, ticks, connection] {
        if ((*ticks)++ == 0) {
            tmr1Second->setInterval(kSecondTickDelayMs);
            return;
        }
        disconnect(*connection);
        if (tmr1Second->interval() == kSecondTickDelayMs) tmr1Second->setInterval(interval);
    });
}

void frmMain::PaceSupervisorTick(int delayMs) {
    // While capture hands audio over, the first hand-over after the turn of a second runs the
    // tick and the timer only waits behind it, for when hand-overs stop.
    if (!tmr1Second->isActive()) return;
    tmr1Second->start(delayMs);
    WatchForTray();
}

void frmMain::AddEncoderFolderToPath() {
    engine::AppendToPath(engine::EncoderFolder());
}

void frmMain::DetectEncoders() {
    struct Format {
        int format;
        QComboBox *list;
    };
    const Format formats[] = {
        {WAV48, nullptr}, {MP3, cmbMP3}, {OggVorbis, cmbOgg}, {WMA44, cmbWMA44}, {WMA48, cmbWMA48}};
    const auto offer = [this](const Format &f, bool present) {
        if (!present) return;
        (*optEncoder)(f.format)->setEnabled(true);
        if (f.list) f.list->setEnabled(true);
    };
    // Asking ffmpeg for its WMA encoder takes long on a busy machine: the start-up waits for
    // the answer only when the songs are to become WMA; otherwise the WMA buttons follow it.
    const bool wmaChosen = (*optEncoder)(WMA44)->isChecked() || (*optEncoder)(WMA48)->isChecked();
    if (!wmaChosen) port_.EncoderSearchInBackground();
    for (const Format &f : formats) {
        if (wmaChosen)
            offer(f, port_.EncoderPresent(f.format));
        else
            port_.WhenEncoderKnown(f.format, this, [offer, f](bool present) { offer(f, present); });
    }
}

void frmMain::ChooseLanguage() {
    const bool dontAsk = commandLine_.Has(QStringLiteral("-dontask"));
    if (!dontAsk) Beep();
    const QStringList languages = fw::forms::LanguageNames();
    // Without any language file there is nothing to choose from.
    if (languages.isEmpty()) {
        fw::Language() = QStringLiteral("english");
        return;
    }
    // An unattended start ("-dontask", the message log) never waits in the chooser: it takes
    // the language the chooser would offer, as OK would.
    const QString offered = fw::forms::PreselectedLanguage(languages);
    QString question = fw::FormatMsgIn(offered, QStringLiteral("languageunattended"), {offered});
    if (question.isEmpty()) question = QStringLiteral("Please select your language! Language: ") + offered;
    if (dontAsk || fw::forms::AnswerUnattendedDialog(QStringLiteral("Sonvale"), question)) {
        fw::Language() = offered;
        ini::WriteString(ctx_.settings.UserIniFile, QStringLiteral("General"), QStringLiteral("Language"),
                         fw::Language());
        fw::ReleaseLocalizer();
        unattendedLanguage_ = fw::Language();
        return;
    }
    auto *dlg = new dlgLanguage(ctx_.settings.UserIniFile, this);
    const QPointer<dlgLanguage> open(dlg);
    chooser_ = dlg;
    chooserOffer_ = offered;
    fw::SetQuitSignalAction([this, open] {
        quitInChooser_ = true;
        if (open) open->Unload(fw::forms::vbFormCode);
    });
    dlg->ShowModal(isVisible() ? this : nullptr);
    fw::SetQuitSignalAction({}); // a signal from now on waits for the main window's shutdown
    if (fw::Language().isEmpty()) fw::Language() = QStringLiteral("english");
}

QString frmMain::CreateWorkingFolders() {
    const auto &paths = fw::app().Paths;
    shell::MakePrivateFolder(paths[fw::LogFilePath]); // the logs tell what the user recorded
    const QString recording = paths[fw::TempPath] + u'/' + ProgramFileName();
    const QString problem = shell::PrivateFolderProblem(recording);
    if (problem.isEmpty()) return {};
    // The reason in the user's language: each has its key beside the message's.
    static const struct {
        const char *english, *key;
    } kReasons[] = {{"it cannot be made", "privatefolder_notmade"},
                    {"it is not a folder", "privatefolder_nofolder"},
                    {"it belongs to another user", "privatefolder_otheruser"},
                    {"other users may write to it", "privatefolder_others"},
                    {"its group may write to it", "privatefolder_group"}};
    QString reason = problem;
    for (const auto &r : kReasons)
        if (problem == QLatin1String(r.english)) {
            const QString own = fw::FormatMsg(QLatin1String(r.key));
            if (!own.isEmpty()) reason = own;
        }
    QString text = fw::FormatMsg(QStringLiteral("privatefolder"), {recording, reason});
    if (text.isEmpty())
        text = QStringLiteral("The recording folder %1 cannot be used: %2. Choose a folder of your own for "
                              "temporary files.")
                   .arg(recording, problem);
    return text;
}

void frmMain::RestoreWindowPosition() {
    const fw::forms::StoredPos pos = fw::forms::ParseWindowPos(ctx_.settings.FormPos);
    const double left = vb::RoundHalfEven(pos.left);
    const double top = vb::RoundHalfEven(pos.top);
    if (left != 0 && top != 0) move(fw::forms::PixelsOf(left, top, {TwipsPerPixelX, TwipsPerPixelY}));
}

void frmMain::ApplySwitches() {
    ctx_.AssistantActive = commandLine_.Has(QStringLiteral("-wizard"));
    hideAtStart_ = commandLine_.Has(QStringLiteral("-hide"));
    SetDontAsk(commandLine_.Has(QStringLiteral("-dontask")));
    if (commandLine_.Has(QStringLiteral("-auto"))) SetCheckValue(chkStartStop[1], 1);
    ctx_.flags.QuitRequested = commandLine_.Has(QStringLiteral("-quit"));
    ctx_.settings.QuitAfterRecording = ctx_.settings.QuitAfterRecording || ctx_.flags.QuitRequested;
    if (commandLine_.Position(QStringLiteral("-time")) > 0) {
        SetCheckValue(chkStartStop[1], 1);
        txtRecordingPeriod->setText(vb::CStr(commandLine_.TimeMinutes()));
        if (vb::IsNumeric(txtRecordingPeriod->text()) && vb::CDbl(txtRecordingPeriod->text()) > 0)
            SetCheckValue(chkStopRecording[1], 1);
    }
    ChangedSetting();
}

void frmMain::StartUserProgram(QCheckBox *chk, QLineEdit *file, QLineEdit *params) {
    if (CheckValue(chk) != 1) return;
    fw::WriteLog({QStringLiteral("START"), file->text(), params->text()});
    const int code = port_.StartProgram(file->text(), params->text(), FolderOf(file->text()));
    if (code <= 32) fw::WriteLog({QStringLiteral("ERROR"), fw::GetShellErrorText(code)});
}

void frmMain::ShowForms() {
    setWindowIcon(icons::ProgramIcon(0));
    // The tabs in one row where the screen is wide enough; they wrap into more rows otherwise.
    if (const QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        // The cover window shown beside it needs its room on the screen too; the tabs wrap.
        const bool coverBeside = ctx_.settings.QuickButtonsVisible && !ctx_.settings.QuickButtonsOldView;
        const int room = coverBeside ? avail.width() - frmCoverButtons::kWidth - 2 * kBesideGap - 16
                                     : avail.width() * 95 / 100;
        const int width =
            qMax(minimumSizeHint().width(), qMin(qMax(sizeHint().width(), tbsMain->sizeHint().width() + 16),
                                                 qMin(room, avail.width() * 95 / 100)));
        int pageHeight = 0;
        for (int i = 1; i <= 11; ++i) pageHeight = qMax(pageHeight, picOptions[i]->sizeHint().height());
        const int chrome = tbsMain->heightForWidth(width) + txtlblF1->sizeHint().height() +
                           lblStatus[1]->sizeHint().height() + 48;
        resize(width, qMin(chrome + pageHeight, avail.height() * 9 / 10));
    }
    if (hideAtStart_) {
        // Started with only the notification icon; without a notification area minimized.
        if (!TrayIcon) showMinimized();
    } else {
        show();
    }
    tbsMain->setCurrentIndex(tbsMain->count() - 1);
    txtlblF1->raise();
    auto &forms = FormRegistry::Instance();
    forms.DefaultInstance(QStringLiteral("frmWaveIn"));
    Form *quick = forms.DefaultInstance(QStringLiteral("frmQuickButtons"));
    Form *cover = forms.DefaultInstance(QStringLiteral("frmCoverButtons"));
    ActiveOverlay = ctx_.settings.QuickButtonsOldView ? quick : cover;
    SetCheckValue(chkQuickButtons, ctx_.settings.QuickButtonsVisible ? 0 : 1);
    if (ActiveOverlay) ActiveOverlay->setVisible(ctx_.settings.QuickButtonsVisible);
    // The small window shows beside the main window, which keeps the keyboard.
    if (isVisible()) activateWindow();
}

} // namespace rec
