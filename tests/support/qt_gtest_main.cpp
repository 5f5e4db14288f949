// Runs the gtest cases inside a Qt application object, so timers, event loops and
// (for widget tests) windows work as they do in the programs.
#include <gtest/gtest.h>

#include <vector>

#ifdef SONVALE_GUI_TESTS
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

#include <unistd.h>

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<char *> args(argv, argv + argc);
#ifdef SONVALE_GUI_TESTS
    // The web engine of the help window shares its contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A web engine this process builds runs without a GPU (and, as root, without its
    // sandbox). Given on its own command line, so the programs a test starts never see it.
    static char engineArgs[] = "--webEngineArgs", noGpu[] = "--disable-gpu", noSandbox[] = "--no-sandbox";
    args.push_back(engineArgs);
    args.push_back(noGpu);
    if (::geteuid() == 0) args.push_back(noSandbox);
#endif
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    App app(count, args.data());
    return RUN_ALL_TESTS();
}
