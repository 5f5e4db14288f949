#include "recorder/ui/recorder_program.h"

#include "framework/forms/localize_controls.h"
#include "framework/help/frm_wizard.h"
#include "framework/quit_signals.h"
#include "framework/settings_files.h"
#include "platform/ini/ini.h"
#include "platform/shell/folders.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/recorder_wiring.h"
#include "recorder/ui/stored_capture.h"
#include "recorder/ui/update_request.h"

#include <QApplication>
#include <QPointer>

namespace rec {
namespace {

// The user INI the settings loader will read.
QString UserIniFile(const QString &programFolder) {
    return fw::LocateSettingsFiles(programFolder, QStringLiteral("Sonvale")).UserIniFile;
}

// Its [Options] Encoder is a WMA format.
bool StoredFormatIsWma(const QString &userIniFile) {
    const int format = ini::GetInt(userIniFile, QStringLiteral("Options"), QStringLiteral("Encoder"), 0);
    return format == WMA44 || format == WMA48;
}

} // namespace

int RunRecorder(int argc, char **argv, const std::function<void(RecorderWiring &)> &prepare) {
    // A signal while the application starts (slowly, on a busy machine) waits for the loop.
    fw::InstallQuitSignals();
    // The help window's web engine shares its contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonvale"));
    QApplication::setOrganizationName(QStringLiteral("Quenlor"));
    QApplication::setQuitOnLastWindowClosed(false);
    shell::SetVersionInfo({QStringLiteral("Quenlor"), QStringLiteral("Sonvale"), SONVALE_VERSION_MAJOR,
                           SONVALE_VERSION_MINOR, SONVALE_VERSION_PATCH});
    fw::forms::InstallLanguageFileReport();
    fw::InstallQuitSignals();

    RecorderContext ctx;
    RecorderWiring port(ctx);
    // What plays from now on is recorded: the device the settings will choose starts before
    // the window is built (slowly, on a busy machine) and keeps the audio until it is opened.
    const QString userIni = UserIniFile(ctx.ProgramFolder);
    port.waveIn().StartEarly(ReadStoredCapture(userIni));
    if (prepare) prepare(port);
    fw::help::InstallHelpWindow(HelpWindowSettings(ctx));
    // Asking ffmpeg for its encoders takes a while: it answers while the window is built.
    // Only a stored WMA format waits for that answer; for any other ffmpeg starts at the
    // lowest priority, so that it takes no time from the start of the recording.
    port.StartEncoderSearch(!StoredFormatIsWma(userIni));
    auto *window = new frmMain(ctx, port, QApplication::arguments().mid(1));
    window->Load();
    if (window->EndedEarly()) return 0;
    // A signal ends the run as Quit does, but is not postponed to the end of the song: the
    // song in progress is kept as far as it got.
    QPointer<frmMain> main(window);
    fw::SetQuitSignalAction([main, &ctx] {
        if (!main) return;
        ctx.flags.QuitRequested = true;
        ctx.flags.KeepSongInProgress();
        main->Unload(fw::forms::vbFormCode);
    });
    return QApplication::exec();
}

} // namespace rec
