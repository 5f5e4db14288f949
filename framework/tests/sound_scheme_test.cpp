// System sounds silenced while recording and put back exactly, against a private sound server.
#include "framework/sound_scheme.h"
#include "platform/audio/event_role.h"
#include "tests/support/private_pulse_server.h"

#include <gtest/gtest.h>

using audio::EventRoleEntry;

namespace {

EventRoleEntry Entry(bool muted, std::vector<unsigned int> volumes) {
    EventRoleEntry e;
    e.present = true;
    e.muted = muted;
    for (std::size_t i = 0; i < volumes.size(); ++i) e.positions.push_back(static_cast<unsigned char>(i + 1));
    e.volumes = std::move(volumes);
    return e;
}

} // namespace

TEST(SoundScheme, MutesTheEventRoleAndRestoresExactlyWhatWasThere) {
    testsupport::PrivatePulseServer server;
    if (!server.Start()) GTEST_SKIP() << server.Error().toStdString();

    struct Case {
        const char *what;
        EventRoleEntry before;
    };
    const Case cases[] = {
        {"no entry for the role", EventRoleEntry{}},
        {"a half volume in stereo", Entry(false, {32768, 32768})},
        {"an entry without volume", Entry(false, {})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(audio::WriteEventRole(c.before));
        ASSERT_EQ(audio::ReadEventRole(), c.before);
        fw::SaveSoundScheme();
        fw::DisableSoundScheme();
        const auto silenced = audio::ReadEventRole();
        ASSERT_TRUE(silenced);
        EXPECT_TRUE(silenced->present && silenced->muted);
        EXPECT_EQ(silenced->volumes, c.before.volumes);
        fw::RestoreSoundScheme();
        EXPECT_EQ(audio::ReadEventRole(), c.before);
    }

    // A role the user has muted already stays muted, also after the restore.
    const EventRoleEntry muted = Entry(true, {40000});
    ASSERT_TRUE(audio::WriteEventRole(muted));
    fw::SaveSoundScheme();
    fw::DisableSoundScheme();
    EXPECT_EQ(audio::ReadEventRole(), muted);
    fw::RestoreSoundScheme();
    EXPECT_EQ(audio::ReadEventRole(), muted);
}

TEST(SoundScheme, WithoutASoundServerNothingHappens) {
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/sonvale-test/native");
    EXPECT_FALSE(audio::ReadEventRole(500));
    EXPECT_FALSE(audio::WriteEventRole(Entry(true, {}), 500));
    fw::SaveSoundScheme();
    fw::DisableSoundScheme();
    fw::RestoreSoundScheme();
    if (previous.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);
}
