#include "recorder/ui/recorder_program.h"

#include "framework/forms/localize_controls.h"
#include "framework/help/frm_wizard.h"
#include "framework/quit_signals.h"
#include "platform/shell/folders.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/recorder_wiring.h"
#include "recorder/ui/update_request.h"

#include <QApplication>
#include <QPointer>

namespace rec {

int RunRecorder(int argc, char **argv, const std::function<void(RecorderWiring &)> &prepare) {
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
    fw::help::InstallHelpWindow(HelpWindowSettings(ctx));
    if (prepare) prepare(port);
    // Asking ffmpeg for its encoders takes a while: it answers while the window is built.
    port.StartEncoderSearch();
    auto *window = new frmMain(ctx, port, QApplication::arguments().mid(1));
    window->Load();
    if (window->EndedEarly()) return 0;
    // A signal ends the run as Quit does, but is not postponed to the end of the song: the
    // song in progress is kept as far as it got.
    QPointer<frmMain> main(window);
    fw::SetQuitSignalAction([main, &ctx] {
        if (!main) return;
        ctx.flags.QuitRequested = true;
        main->Unload(fw::forms::vbFormCode);
    });
    return QApplication::exec();
}

} // namespace rec
