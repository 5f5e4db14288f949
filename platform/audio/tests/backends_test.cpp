#include "platform/audio/alsa_backend.h"
#include "platform/audio/pulse_backend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace audio;

namespace {

// Points the sound-server client at a socket that nobody listens on.
struct NoServer {
    NoServer() {
        saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", QByteArray("unix:") + dir.filePath(QStringLiteral("none")).toUtf8());
    }
    ~NoServer() {
        if (saved.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", saved);
    }
    QTemporaryDir dir;
    QByteArray saved;
};

} // namespace

TEST(SoundServer, NoAnswerLeavesTheListAloneAndSaysSo) {
    NoServer none;
    QList<DeviceInfo> devices{DeviceInfo{}};
    EXPECT_FALSE(ListServerSources(&devices));
    EXPECT_EQ(devices.size(), 1);
}

TEST(SoundServer, OpeningWithoutAServerFailsWithAReason) {
    NoServer none;
    auto src = MakeServerSource(QStringLiteral("alsa_output.monitor"));
    QString error;
    EXPECT_FALSE(src->open(44100, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("alsa_output.monitor: "))) << error.toStdString();
}

TEST(Alsa, MissingDeviceFailsWithAReason) {
    auto src = MakeAlsaSource(QStringLiteral("plughw:97,0"));
    QString error;
    EXPECT_FALSE(src->open(44100, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("plughw:97,0: "))) << error.toStdString();
}

TEST(Alsa, ListedDevicesNameTheirCardAndPlugDevice) {
    QList<DeviceInfo> devices;
    ListAlsaCaptureDevices(&devices);
    for (const DeviceInfo &d : devices) {
        EXPECT_EQ(d.kind, DeviceKind::Alsa);
        EXPECT_TRUE(d.address.startsWith(QStringLiteral("plughw:")));
        EXPECT_TRUE(d.szPname.contains(QStringLiteral(" - ")));
    }
}
