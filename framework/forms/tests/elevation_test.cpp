// Operations that need the machine settings go on when the machine hive can be written; when
// it cannot, the user is asked whether to restart with administrator rights (Yes restarts
// through pkexec), or told that no such start is available.
#include "framework/forms/elevation.h"
#include "framework/forms/recording_interaction.h"
#include "framework/localizer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

namespace {

bool WriteScript(const QString &path, const QByteArray &text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) return false;
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QByteArray WaitForFile(const QString &path, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray all = f.readAll();
            if (all.endsWith("end\n")) return all;
        }
        QThread::msleep(20);
    }
    return {};
}

class Elevation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("SONVALE_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toLocal8Bit());
        fw::SetLanguageFolder(QStringLiteral(SONVALE_SOURCE_DIR "/data"));
        fw::Language() = QStringLiteral("english");
        fw::ReleaseLocalizer();
        oldPath = qgetenv("PATH");
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
    }
    void TearDown() override {
        qputenv("PATH", oldPath);
        fw::Language() = QString();
        fw::ReleaseLocalizer();
        fw::SetLanguageFolder(QString());
        qunsetenv("SONVALE_REGISTRY_DIR");
    }
    // A machine hive that cannot be replaced (a folder stands in its place, which stops even
    // the administrator).
    void LockMachineHive() {
        QDir().mkpath(dir.filePath(QStringLiteral("registry")));
        QFile::remove(dir.filePath(QStringLiteral("registry/HKLM.reg")));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("registry/HKLM.reg"))));
    }
    // A pkexec of the test's own in front of PATH that writes down what it was given.
    QString FakePkexec() {
        const QString log = dir.filePath(QStringLiteral("pkexec.txt"));
        EXPECT_TRUE(WriteScript(dir.filePath(QStringLiteral("bin/pkexec")),
                                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                    QFile::encodeName(log) + ".tmp\"\necho end >> \"" +
                                    QFile::encodeName(log) + ".tmp\"\nmv \"" + QFile::encodeName(log) +
                                    ".tmp\" \"" + QFile::encodeName(log) + "\"\n"));
        qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))) + ':' + oldPath);
        return log;
    }

    QTemporaryDir dir;
    QByteArray oldPath;
};

} // namespace

TEST_F(Elevation, AWritableMachineHiveNeedsNothing) {
    fw::forms::RecordingInteraction ui;
    FakePkexec();
    EXPECT_FALSE(fw::forms::ElevateIfNeeded(QStringLiteral("-update")));
    EXPECT_TRUE(ui.boxes.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pkexec.txt"))));
}

TEST_F(Elevation, YesRestartsThroughPkexecWithTheArgumentsNoKeepsRunning) {
    LockMachineHive();
    const QString log = FakePkexec();
    {
        fw::forms::RecordingInteraction ui;
        ui.answers.enqueue(fw::forms::vbNo);
        EXPECT_TRUE(fw::forms::ElevateIfNeeded(QStringLiteral("-update")));
        ASSERT_EQ(ui.boxes.size(), 1);
        EXPECT_EQ(ui.boxes[0].text, fw::FormatMsg(QStringLiteral("989VI")));
        EXPECT_EQ(ui.boxes[0].style, fw::forms::vbYesNo | fw::forms::vbCritical);
        QThread::msleep(300);
        EXPECT_FALSE(QFile::exists(log)) << "No started something";
    }
    fw::forms::RecordingInteraction ui; // the default answer: Yes
    EXPECT_TRUE(fw::forms::ElevateIfNeeded(QStringLiteral("-update -dontask")));
    ASSERT_EQ(ui.boxes.size(), 1);
    const QStringList argv = QString::fromUtf8(WaitForFile(log, 10000)).split(u'\n');
    ASSERT_GE(argv.size(), 4) << argv.join(u' ').toStdString();
    EXPECT_EQ(argv.first(), QStringLiteral("/usr/bin/env"));
    // The program itself with the arguments, each its own word; before them only variables.
    const qsizetype at = argv.indexOf(QCoreApplication::applicationFilePath());
    ASSERT_GT(at, 0);
    EXPECT_EQ(argv.mid(at + 1), (QStringList{QStringLiteral("-update"), QStringLiteral("-dontask"),
                                             QStringLiteral("end"), QString()}));
    for (const QString &v : argv.mid(1, at - 1)) EXPECT_TRUE(v.contains(u'=')) << v.toStdString();
    // The user's own settings, whatever pkexec's clean environment holds.
    EXPECT_TRUE(argv.mid(1, at - 1).contains(QStringLiteral("SONVALE_REGISTRY_DIR=") +
                                               dir.filePath(QStringLiteral("registry"))));
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    EXPECT_TRUE(argv.mid(1, at - 1).contains(QStringLiteral("XDG_CONFIG_HOME=") +
                                               (config.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : config)));
}

TEST_F(Elevation, WithoutPkexecTheUserIsToldAndNothingStarts) {
    LockMachineHive();
    // Only a folder without pkexec on the search path.
    qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))));
    fw::forms::RecordingInteraction ui;
    EXPECT_TRUE(fw::forms::ElevateIfNeeded(QStringLiteral("-update")));
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(ui.boxes[0].text, fw::FormatMsg(QStringLiteral("989NA")));
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("pkexec")));
    EXPECT_EQ(ui.boxes[0].style, fw::forms::vbOKOnly | fw::forms::vbCritical);
}
