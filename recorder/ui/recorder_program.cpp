#include "recorder/ui/recorder_program.h"

#include "framework/forms/localize_controls.h"
#include "framework/help/frm_wizard.h"
#include "platform/shell/folders.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/recorder_engine.h"
#include "recorder/ui/update_request.h"

#include <QApplication>

namespace rec {

int RunRecorder(int argc, char **argv, const std::function<void(RecorderEngine &)> &prepare) {
    // The help window's web engine shares its contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonvale"));
    QApplication::setOrganizationName(QStringLiteral("Quenlor"));
    QApplication::setQuitOnLastWindowClosed(false);
    shell::SetVersionInfo({QStringLiteral("Quenlor"), QStringLiteral("Sonvale"), SONVALE_VERSION_MAJOR,
                           SONVALE_VERSION_MINOR, SONVALE_VERSION_PATCH});
    fw::forms::InstallLanguageFileReport();

    RecorderContext ctx;
    RecorderEngine port(ctx);
    fw::help::InstallHelpWindow(HelpWindowSettings(ctx));
    if (prepare) prepare(port);
    auto *window = new frmMain(ctx, port, QApplication::arguments().mid(1));
    window->Load();
    if (window->EndedEarly()) return 0;
    return QApplication::exec();
}

} // namespace rec
