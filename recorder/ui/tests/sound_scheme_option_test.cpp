// The option "Disable sound scheme when Sonvale starts" on the real engine against a private
// sound server: ticking it mutes the system sounds, clearing it and the shutdown put them
// back as they were.
#include "platform/audio/demo_source.h"
#include "platform/audio/event_role.h"
#include "recorder/ui/recorder_wiring.h"
#include "recorder/ui/tests/main_window_fixture.h"
#include "tests/support/private_pulse_server.h"

namespace rec::testing {
namespace {

class NoDevices : public audio::DeviceCatalog {
public:
    QList<audio::DeviceInfo> List(QList<audio::DeviceNote> *notes) override {
        if (notes) notes->clear();
        return {};
    }
    std::unique_ptr<audio::CaptureSource> Source(const audio::DeviceInfo &) override { return nullptr; }
};

class SoundSchemeOption : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (!server.Start()) GTEST_SKIP() << server.Error().toStdString();
        before.present = true;
        before.positions = {1, 2};
        before.volumes = {50000, 50000};
        ASSERT_TRUE(audio::WriteEventRole(before));
    }
    frmMain &OpenOnEngine(const QByteArray &options) {
        fw::forms::SetDontAsk(true);
        UserIni("NoStartupInfo=1\r\n" + options);
        form = new frmMain(ctx, engine, {});
        form->Load();
        return *form;
    }
    bool Muted() const {
        const auto now = audio::ReadEventRole();
        return now && now->present && now->muted;
    }

    testsupport::PrivatePulseServer server;
    audio::EventRoleEntry before;
    NoDevices devices;
    RecorderWiring engine{ctx, devices};
};

} // namespace

TEST_F(SoundSchemeOption, TickingMutesAndClearingRestores) {
    frmMain &w = OpenOnEngine("DisableSoundScheme=0\r\n");
    EXPECT_FALSE(Muted());
    fw::forms::SetCheckValue(w.chkDisableSoundScheme, 1);
    EXPECT_TRUE(Muted());
    EXPECT_EQ(Ini(QStringLiteral("Options"), QStringLiteral("DisableSoundScheme")), QStringLiteral("1"));
    fw::forms::SetCheckValue(w.chkDisableSoundScheme, 0);
    EXPECT_EQ(audio::ReadEventRole(), before);
}

TEST_F(SoundSchemeOption, SilencedFromTheStartUntilTheShutdown) {
    frmMain &w = OpenOnEngine("DisableSoundScheme=1\r\n");
    EXPECT_TRUE(Muted());
    w.Unload();
    EXPECT_EQ(audio::ReadEventRole(), before);
}

} // namespace rec::testing
