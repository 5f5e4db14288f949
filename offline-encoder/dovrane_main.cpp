// Main: the offline encoder's entry procedure. It prepares the application and loads the
// window, whose load is the whole start-up; closing the window ends the program.
#include "framework/forms/localize_controls.h"
#include "framework/help/frm_wizard.h"
#include "framework/quit_signals.h"
#include "offline-encoder/frm_main.h"
#include "platform/shell/folders.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char **argv) {
    // A signal while the application starts (slowly, on a busy machine) waits for the loop.
    fw::InstallQuitSignals();
    // The help window's web engine shares its contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dovrane"));
    QApplication::setOrganizationName(QStringLiteral("Quenlor"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The recorder's product name: both programs read the same settings files.
    shell::SetVersionInfo({QStringLiteral("Quenlor"), QStringLiteral("Sonvale"), SONVALE_VERSION_MAJOR,
                           SONVALE_VERSION_MINOR, SONVALE_VERSION_PATCH});
    fw::forms::InstallLanguageFileReport();
    fw::InstallQuitSignals();

    auto *window = new dov::frmMain(shell::ProgramFolder(), QApplication::arguments().mid(1));
    fw::help::WizardSettings help{shell::ProgramFolder(), &window->AssistantActive};
    help.buttonsActOnClick = true;
    fw::help::InstallHelpWindow(help);
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    window->Load();
    if (window->EndedEarly()) return 0;
    // A signal closes the window as its close button does (a job stops after its song).
    QPointer<dov::frmMain> main(window);
    fw::SetQuitSignalAction([main] {
        if (main) main->Unload(fw::forms::vbFormControlMenu);
    });
    return QApplication::exec();
}
