// Operations that need the machine settings go on when the machine hive can be written, and
// stop with notice 989VI when it cannot.
#include "framework/forms/elevation.h"
#include "framework/forms/recording_interaction.h"
#include "framework/localizer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

TEST(Elevation, OnlyAnUnwritableMachineHiveStopsTheCaller) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("SONVALE_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toLocal8Bit());
    fw::SetLanguageFolder(QStringLiteral(SONVALE_SOURCE_DIR "/data"));
    fw::Language() = QStringLiteral("english");
    fw::ReleaseLocalizer();
    fw::forms::RecordingInteraction ui;

    EXPECT_FALSE(fw::forms::ElevateIfNeeded(QStringLiteral("-update")));
    EXPECT_TRUE(ui.boxes.isEmpty());

    // A machine hive that cannot be replaced (a folder stands in its place, which stops even
    // the administrator).
    QDir().mkpath(dir.filePath(QStringLiteral("registry")));
    QFile::remove(dir.filePath(QStringLiteral("registry/HKLM.reg")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("registry/HKLM.reg"))));
    EXPECT_TRUE(fw::forms::ElevateIfNeeded(QStringLiteral("-update")));
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(ui.boxes[0].text, fw::FormatMsg(QStringLiteral("989VI")));
    EXPECT_FALSE(ui.boxes[0].text.isEmpty());
    EXPECT_EQ(ui.boxes[0].style, fw::forms::vbOKOnly | fw::forms::vbCritical);

    fw::Language() = QString();
    fw::ReleaseLocalizer();
    fw::SetLanguageFolder(QString());
    qunsetenv("SONVALE_REGISTRY_DIR");
}
