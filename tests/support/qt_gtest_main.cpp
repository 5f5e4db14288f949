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
    // The web engine of the help window shares its contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    App app(argc, argv);
    return RUN_ALL_TESTS();
}
