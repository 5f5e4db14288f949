// The real recorder started with "-wizard" on a private X server: the assistant opens in the
// help window on the half of the screen away from the main window.
#include "platform/ini/ini.h"
#include "tests/support/private_x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QString Path(const QTemporaryDir &root, const char *sub) {
    return root.path() + u'/' + QLatin1String(sub);
}

TEST(AssistantStart, WizardSwitchOpensTheAssistantBesideTheMainWindow) {
    testsupport::PrivateXServer x;
    if (!x.Start()) GTEST_SKIP() << x.Error().toStdString();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const char *sub : {"home", "config/Sonvale", "data", "cache", "runtime", "music", "temp", "log"})
        ASSERT_TRUE(QDir().mkpath(Path(root, sub)));
    QFile::setPermissions(Path(root, "runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString ini = Path(root, "config/Sonvale/Sonvale.ini");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/Sonvale.ini"), ini));
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const struct {
        const char *section, *key;
        QString value;
    } keys[] = {{"General", "Language", QStringLiteral("english")},
                {"Options", "TempPath", Path(root, "temp")},
                {"Options", "MusicPath", Path(root, "music")},
                {"Options", "LogFilePath", Path(root, "log")},
                {"Options", "NoStartupInfo", QStringLiteral("1")}};
    for (const auto &k : keys)
        ASSERT_TRUE(ini::WriteString(ini, QLatin1String(k.section), QLatin1String(k.key), k.value));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), Path(root, "home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(root, "config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Path(root, "data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), Path(root, "cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(root, "runtime"));
    env.remove(QStringLiteral("SONVALE_CAPTURE_FILE"));
    QProcess recorder;
    recorder.setProcessEnvironment(env);
    recorder.setWorkingDirectory(Path(root, "home"));
    recorder.setProcessChannelMode(QProcess::ForwardedChannels);
    recorder.start(QStringLiteral(SONVALE_RECORDER), {QStringLiteral("-wizard"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));

    testsupport::XWindow help, main;
    QList<QRect> others; // the recorder's other windows, the small window among them
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 90000 && recorder.state() == QProcess::Running) {
        help = main = {};
        others.clear();
        for (const testsupport::XWindow &w : x.Windows()) {
            if (!w.viewable) continue;
            if (w.title == u"Sonvale Assistant") {
                help = w;
                continue;
            }
            if (!w.title.startsWith(u"Sonvale")) continue;
            if (qint64(w.geometry.width()) * w.geometry.height() >
                qint64(main.geometry.width()) * main.geometry.height()) {
                if (!main.id.isEmpty()) others << main.geometry;
                main = w;
            } else {
                others << w.geometry;
            }
        }
        if (!help.id.isEmpty() && !main.id.isEmpty()) break;
        QThread::msleep(500);
    }
    const bool running = recorder.state() == QProcess::Running;
    recorder.terminate();
    if (!recorder.waitForFinished(10000)) {
        recorder.kill();
        recorder.waitForFinished(5000);
    }
    ASSERT_TRUE(running) << "the recorder ended early";
    ASSERT_FALSE(main.id.isEmpty()) << "no main window";
    ASSERT_FALSE(help.id.isEmpty()) << "no assistant window";
    // Without a window manager the screen is the work area (1280 x 800): the assistant takes
    // the half away from the main window, below a small window that stays on top there.
    const int centre = main.geometry.left() + main.geometry.width() / 2;
    const QRect half = centre > 640 ? QRect(0, 0, 640, 800) : QRect(640, 0, 640, 800);
    int top = 0;
    for (const QRect &other : others)
        if (other.intersects(half)) top = std::max(top, other.bottom() + 1);
    const QString where = QStringLiteral("main window at %1,%2, assistant at %3,%4")
                              .arg(main.geometry.x())
                              .arg(main.geometry.y())
                              .arg(help.geometry.x())
                              .arg(help.geometry.y());
    EXPECT_EQ(help.geometry.left(), half.left()) << where.toStdString();
    EXPECT_EQ(help.geometry.right(), half.right()) << where.toStdString();
    EXPECT_EQ(help.geometry.bottom(), half.bottom()) << where.toStdString();
    // A few pixels of room below the small window are allowed.
    EXPECT_GE(help.geometry.top(), top) << where.toStdString();
    EXPECT_LE(help.geometry.top(), top + 16) << where.toStdString();
    for (const QRect &other : others) EXPECT_FALSE(help.geometry.intersects(other)) << where.toStdString();
}

} // namespace
