// The recorder program held before its window is built until the file named by
// SONVALE_TEST_BUILD_WINDOW exists: a machine so busy that the window comes seconds late.
// Everything else is the real recorder.
#include "recorder/ui/recorder_program.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

int main(int argc, char **argv) {
    return rec::RunRecorder(argc, argv, [](rec::RecorderWiring &) {
        const QString release = qEnvironmentVariable("SONVALE_TEST_BUILD_WINDOW");
        QElapsedTimer held;
        held.start();
        while (!release.isEmpty() && !QFileInfo::exists(release) && held.elapsed() < 120000)
            QThread::msleep(20);
    });
}
