#include "web-host/host_main.h"

#include "framework/quit_signals.h"
#include "framework/web_engine_start.h"
#include "platform/desktop/desktop_publisher.h"
#include "platform/shell/folders.h"
#include "web-host/host_language.h"
#include "web-host/host_window.h"
#include "web-host/proxy_forwarder.h"
#include "web-host/start_location.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

namespace webhost {
namespace {

// Switches for the engine, after those the user's environment may already give it.
void AppendEngineFlags(const QByteArray &more) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty()) flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + more);
}

} // namespace

int RunHost(const HostKind &kind, int argc, char **argv) {
    // A signal while the application starts (slowly, on a busy machine) waits for the loop.
    fw::InstallQuitSignals();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setApplicationName(kind.programName);
    shell::SetVersionInfo(shell::BuildVersionInfo(kind.productName));
    fw::InstallQuitSignals();
    // The language of the boxes (and of the maker's address) before anything is shown.
    ChooseHostLanguage();
    // The whole window is web pages: without an engine there is nothing to show.
    if (!fw::PrepareWebEngine()) return 1;

    // The command line taken whole as one text.
    QStringList words = app.arguments();
    words.removeFirst();
    const QString commandLine = words.join(u' ');

    // The folders host code may use: the data folder and a private temporary one.
    const QString dataFolder =
        shell::SpecialFolderPath(shell::CSIDL_COMMON_APPDATA | shell::CSIDL_FLAG_CREATE) + u'/' +
        kind.caption;
    auto tempDir = std::make_shared<QTemporaryDir>(QDir::tempPath() + u'/' + kind.programName +
                                                   QStringLiteral("-XXXXXX"));
    auto folders = std::make_shared<ConfinedFolders>(dataFolder, tempDir->path());

    // A shared worker's requests belong to no page, so no check of the window sees them: with
    // a start folder on this machine its pages get none, as they would read any file with one.
    if (QUrl(HomeFromCommandLine(commandLine, QString(), true)).isLocalFile())
        AppendEngineFlags(QByteArrayLiteral("--disable-blink-features=SharedWorker"));

    // The player's pages go through our loopback forwarder, so its proxy can switch at once.
    std::unique_ptr<ProxyForwarder> forwarder;
    if (kind.player) {
        forwarder = std::make_unique<ProxyForwarder>();
        if (forwarder->start())
            AppendEngineFlags(forwarder->chromiumFlags().toUtf8());
        else
            forwarder.reset();
    }

    auto *window = new frmMain(kind, commandLine, folders, forwarder.get());
    window->setQuitAction([tempDir] {
        tempDir->remove();
        std::fflush(nullptr);
        ::_exit(0);
    });
    desktop::DesktopPublisher publisher(kind.programName, window);
    // Unloading the only window ends the program.
    QObject::connect(window, &QObject::destroyed, &app, [&] {
        publisher.stop();
        QCoreApplication::quit();
    });
    publisher.start();
    window->Show();
    // A signal closes the window as its close button does, once its load is over: the load
    // waits for its blank pages in an event loop, and a window closed in there would be gone
    // under it. A signal that came during the load runs now.
    QPointer<frmMain> main(window);
    fw::SetQuitSignalAction([main] {
        if (main) main->Unload(fw::forms::vbFormControlMenu);
    });
    const int rc = app.exec();
    publisher.stop();
    return rc;
}

} // namespace webhost
