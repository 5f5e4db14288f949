// The sound server's sources as mixers, against a private pulseaudio: exact volume and mute
// round trips on the null output's monitor, the balance kept, nothing above 100 %, outputs
// never touched.
#include "platform/audio/capture_devices.h"
#include "platform/audio/pulse_backend.h"
#include "platform/audio/pulse_mixer.h"
#include "tests/support/private_sound_server.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace audio;

namespace {

const QString kMonitor = QStringLiteral("testsink.monitor");

class ServerMixer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.Start()) GTEST_SKIP() << "no private sound server: " << server.Why().toStdString();
        saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", server.Address());
    }
    void TearDown() override {
        if (saved.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", saved);
    }
    // The recording destination's controls of the monitor's mixer.
    QList<MixerControl> Controls(Mixer &m) {
        MixerLine line;
        EXPECT_TRUE(m.GetDestination(0, &line));
        EXPECT_EQ(line.dwComponentType, MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
        EXPECT_EQ(line.cConnections, 0u);
        QList<MixerControl> controls;
        EXPECT_TRUE(m.GetLineControls(line, &controls));
        return controls;
    }
    static std::int32_t Get(Mixer &m, const MixerControl &c) {
        std::vector<std::int32_t> v;
        EXPECT_TRUE(m.GetControlDetails(c, &v));
        return v.empty() ? -1 : v[0];
    }

    testing_support::PrivateSoundServer server;
    QByteArray saved;
};

TEST_F(ServerMixer, VolumeRoundTripsExactlyAndNeverExceedsFullScale) {
    QList<DeviceInfo> devices;
    ASSERT_TRUE(ListServerSources(&devices));
    ASSERT_TRUE(std::any_of(devices.begin(), devices.end(),
                            [](const DeviceInfo &d) { return d.address == kMonitor; }));
    auto mixer = MakeServerMixer(kMonitor, QStringLiteral("Monitor of Null Output"));
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->szPname(), QStringLiteral("Monitor of Null Output"));
    const QList<MixerControl> controls = Controls(*mixer);
    ASSERT_EQ(controls.size(), 2);
    const MixerControl volume = controls[0];
    EXPECT_EQ(volume.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_EQ(volume.lMaximum, 65535);
    EXPECT_EQ(Get(*mixer, volume), 65535);

    for (std::int32_t v : {0, 1, 655, 16384, 32767, 32768, 49151, 65534, 65535}) {
        SCOPED_TRACE(v);
        ASSERT_TRUE(mixer->SetControlDetails(volume, {v}));
        EXPECT_EQ(Get(*mixer, volume), v);
        const int raw = int(std::nearbyint(v * 65536.0 / 65535.0));
        EXPECT_EQ(server.SourceVolumes(kMonitor), (QList<int>{raw, raw}));
    }
    ASSERT_TRUE(mixer->SetControlDetails(volume, {70000}));
    EXPECT_EQ(server.SourceVolumes(kMonitor), (QList<int>{65536, 65536}));
    // Set above 100 % by another program: read as full scale.
    server.Pactl({QStringLiteral("set-source-volume"), kMonitor, QStringLiteral("98304")});
    EXPECT_EQ(Get(*mixer, volume), 65535);
    EXPECT_EQ(server.SinkVolumes(QStringLiteral("testsink")), (QList<int>{65536, 65536}));
}

TEST_F(ServerMixer, ChangingTheVolumeKeepsTheBalance) {
    server.Pactl(
        {QStringLiteral("set-source-volume"), kMonitor, QStringLiteral("30000"), QStringLiteral("60000")});
    auto mixer = MakeServerMixer(kMonitor, kMonitor);
    ASSERT_TRUE(mixer);
    const MixerControl volume = Controls(*mixer).value(0);
    EXPECT_EQ(Get(*mixer, volume), int(std::nearbyint(60000 * 65535.0 / 65536.0)));
    ASSERT_TRUE(mixer->SetControlDetails(volume, {32768}));
    const QList<int> raw = server.SourceVolumes(kMonitor);
    ASSERT_EQ(raw.size(), 2);
    EXPECT_EQ(raw[1], 32769);
    EXPECT_NEAR(raw[0], 32769 / 2, 1);
}

TEST_F(ServerMixer, MuteRoundTripsAndTheOutputStaysAsItWas) {
    auto mixer =
        SystemDevices().OpenMixer(DeviceInfo{kMonitor, WAVE_FORMAT_4S16, DeviceKind::Server, kMonitor, true});
    ASSERT_TRUE(mixer);
    const MixerControl mute = Controls(*mixer).value(1);
    EXPECT_EQ(mute.dwControlType, MIXERCONTROL_CONTROLTYPE_MUTE);
    EXPECT_EQ(Get(*mixer, mute), 0);
    ASSERT_TRUE(mixer->SetControlDetails(mute, {1}));
    EXPECT_TRUE(server.SourceMuted(kMonitor));
    EXPECT_EQ(Get(*mixer, mute), 1);
    ASSERT_TRUE(mixer->SetControlDetails(mute, {0}));
    EXPECT_FALSE(server.SourceMuted(kMonitor));
    EXPECT_FALSE(server.Pactl({QStringLiteral("get-sink-mute"), QStringLiteral("testsink")})
                     .contains(QStringLiteral("yes")));
}

TEST_F(ServerMixer, AnUnknownSourceHasNoMixer) {
    EXPECT_FALSE(MakeServerMixer(QStringLiteral("no.such.source"), QString()));
}

} // namespace
