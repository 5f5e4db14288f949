// Runs the gtest cases inside a Qt application object, so timers, event loops and
// (for widget tests) windows work as they do in the programs.
#include <gtest/gtest.h>

#ifdef SONVALE_GUI_TESTS
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef SONVALE_GUI_TESTS
    // Web engine views: no sandbox (tests may run as root), no GPU, and the shared GL contexts
    // set before the application exists. Set here because ctest's environment list keeps
    // only its first entry.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    App app(argc, argv);
    return RUN_ALL_TESTS();
}
