// The close request (postponed to the end of the song when so set) and the orderly
// shutdown of the recorder, in its fixed order.
#include "base/convert.h"
#include "framework/app_globals.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/twips.h"
#include "framework/forms/user_interaction.h"
#include "framework/forms/window_frame.h"
#include "framework/localizer.h"
#include "framework/log.h"
#include "platform/ini/ini.h"
#include "platform/shell/folders.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/skip_failure.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSystemTrayIcon>

namespace rec {

using namespace fw::forms;

namespace {

void UnloadIfThere(const QString &name) {
    if (Form *f = FormRegistry::Instance().Find(name)) f->Unload(vbFormCode);
}

// VB window states: 0 normal, 1 minimized, 2 maximized.
int StateOf(const QWidget *w) {
    if (w->windowState() & Qt::WindowMinimized) return 1;
    if (w->windowState() & Qt::WindowMaximized) return 2;
    return 0;
}

} // namespace

void frmMain::Form_QueryUnload(bool &cancel, int) {
    if (ctx_.flags.QuitRequested) return;
    if (CheckValue(chkDelayUnload) != 0 && (ctx_.flags.RecordNow || ctx_.flags.StartWithNextSong)) {
        ctx_.flags.QuitRequested = true;
        SetCheckValue(chkStopRecording[0], 1);
        ctx_.flags.QuitWhenDone = true;
        cancel = true;
        lblStatus[1]->setText(fw::FormatMsg(900));
        ChangedSetting();
    }
}

void frmMain::StopTimers() {
    timersStopped_ = true;
    for (VbTimer *t : {tmr1Second, tmrGetMediaData, tmrVU, tmrMsgBox}) t->SetEnabled(false);
}

void frmMain::Form_Unload(bool &) {
    port_.WindowClosing();
    // No supervisor tick may run inside the shutdown's message boxes.
    StopTimers();
    // Everything captured until now reaches its song before any song is closed.
    port_.HandOverCapture();
    // Each song leaves with its own data: a song waiting for its encoder, and one whose cut
    // still waited for audio after its mark, are handed over before the live data are taken
    // over for the song in progress.
    auto encodeWaitingSong = [&] {
        if (!tmrEncodeFile->Enabled()) return;
        tmrEncodeFile->SetEnabled(false);
        port_.EncodeFile();
    };
    encodeWaitingSong();
    if (port_.FinishPendingCut()) encodeWaitingSong();
    ctx_.media.RecordedSongData = ctx_.media.LiveSongData;
    port_.CloseWavFile();
    ctx_.flags.CaptureToFile = false;
    port_.CloseWaveIn();
    UnloadIfThere(QStringLiteral("frmWaveIn"));
    if (tmrEncodeFile->Enabled()) {
        tmrEncodeFile->SetEnabled(false);
        port_.EncodeFile();
    }

    SkipFailure([&] {
        if (ctx_.settings.DelTempFolder && !ctx_.settings.EncodeOffline) DeleteTemporaryFolder();
    });
    SkipFailure([&] {
        if (ctx_.media.MixerAutoUpdate) port_.MixerRestoreSnapshot();
    });
    SkipFailure([&] {
        if (CheckValue(chkDisableSoundScheme) != 0) port_.RestoreSoundScheme();
    });
    SkipFailure([&] { ReportDeferred(); });
    SkipFailure([&] {
        if (ctx_.media.ProvidersEnable) port_.ReleaseProvider();
    });
    SkipFailure([&] { StartUserProgram(chkStopApp, txtStopApp, txtStopAppCommandLine); });
    SkipFailure([&] { SaveWindowPlacement(); });
    SkipFailure([&] {
        delete TrayIcon;
        TrayIcon = nullptr;
    });
    UnloadIfThere(QStringLiteral("frmWizard"));
    SkipFailure([&] {
        if (!ActiveOverlay) return;
        const QRect g = fw::forms::FrameGeometry(ActiveOverlay);
        WriteIni(QStringLiteral("QuickButtons"), QStringLiteral("Pos"),
                 fw::forms::WindowPosText(g, {TwipsPerPixelX, TwipsPerPixelY}));
        WriteIni(QStringLiteral("QuickButtons"), QStringLiteral("Visible"),
                 ActiveOverlay->isVisible() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    UnloadIfThere(QStringLiteral("frmQuickButtons"));
    UnloadIfThere(QStringLiteral("frmCoverButtons"));
    fw::WriteLog({QStringLiteral("END ")});
}

void frmMain::Form_Released() {
    deleteLater();
    port_.EndProcess(exitCode_ != 0 ? exitCode_ : port_.SongsFailedToEncode() ? kExitSongsNotEncoded : 0);
}

void frmMain::DeleteTemporaryFolder() {
    const QString program = shell::ProgramName().isEmpty() ? QStringLiteral("sonvale") : shell::ProgramName();
    const QDir folder(fw::app().Paths[fw::TempPath] + u'/' + program);
    if (!folder.exists()) return;
    // Files an encoder started moments ago still reads stay; the folder then stays too.
    QStringList spared;
    for (const QString &f : port_.FilesInUseByEncoders()) spared << QFileInfo(f).absoluteFilePath();
    for (const QFileInfo &fi : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (!spared.contains(fi.absoluteFilePath())) QFile::remove(fi.absoluteFilePath());
    QDir().rmdir(folder.absolutePath());
}

void frmMain::ReportDeferred() {
    const DeferredReport d = port_.Deferred();
    if (d.DeferredError != 0) {
        const QString text =
            fw::FormatMsg(d.DeferredError, {d.DeferredErrorFile, d.DeferredErrorCode, d.DeferredErrorSpace});
        fw::WriteLog({QStringLiteral("ERROR"), text});
        MsgBox(text, vbCritical);
    }
    if (d.DeferredInfo != 0) {
        const QString text = fw::FormatMsg(d.DeferredInfo);
        fw::WriteLog({QStringLiteral("INFO"), text});
        MsgBox(text, vbExclamation);
    }
}

void frmMain::SaveWindowPlacement() {
    const int state = StateOf(this);
    if (state == 0) {
        const QRect g = fw::forms::FrameGeometry(this);
        const fw::forms::TwipsPerPixel twips{TwipsPerPixelX, TwipsPerPixelY};
        const fw::forms::StoredPos stored = fw::forms::ParseWindowPos(ctx_.settings.FormPos);
        const bool differs = stored.left != g.x() * twips.x || stored.top != g.y() * twips.y ||
                             stored.width != g.width() * twips.x || stored.height != g.height() * twips.y;
        if (differs)
            WriteIni(QStringLiteral("Form"), QStringLiteral("Pos"), fw::forms::WindowPosText(g, twips));
    }
    if (state != 1 && state != ctx_.settings.FormState)
        WriteIni(QStringLiteral("Form"), QStringLiteral("State"), QString::number(state));
}

} // namespace rec
