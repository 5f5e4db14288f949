// The real player host on a private bus with fake desktop players, running the real
// plug-in: what reaches the registry, and the player window on the desktop interface.
#include "wmp-plugin/tests/host/host_world.h"

#include "platform/registry/registry.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using wmptest::HostWorld;

namespace {

const QString kTrack1 =
    uR"({"mpris:trackid": {"o": "/t/1"}, "xesam:title": "First", "xesam:artist": ["Ann", "Bob"],
 "xesam:album": "Record", "xesam:genre": ["Jazz"], "xesam:contentCreated": "1999-05-01",
 "xesam:composer": ["Cy"], "xesam:albumArtist": ["Dee"], "xesam:lyricist": ["Eve"], "mpris:length": 215500000})"_s
        .simplified();

QString Track(const QString &id, const QString &title, const QString &artist = u"Ann"_s) {
    return uR"({"mpris:trackid": {"o": "%1"}, "xesam:title": "%2", "xesam:artist": ["%3"], "xesam:genre": ["Pop"]})"_s
        .arg(id, title, artist);
}

class PlayerHost : public ::testing::Test {
protected:
    void SetUp() override {
        QString whyNot;
        if (!world.setUp(&whyNot)) GTEST_SKIP() << whyNot.toStdString();
        ASSERT_TRUE(world.startHost()) << world.hostLog().toStdString();
    }
    void TearDown() override {
        if (HasFailure()) std::cerr << world.hostLog().toStdString();
    }
    HostWorld world;
};

TEST_F(PlayerHost, PublishesTheFollowedPlayersTrackAndWithdrawsWhenTheLastPlayerLeaves) {
    EXPECT_FALSE(world.playerWindowShown());
    EXPECT_EQ(world.value(u"Status"_s), QString()); // registered, nothing loaded yet
    auto vlc = world.player(u"vlc"_s);
    ASSERT_TRUE(vlc->running());
    // A stopped player with nothing open: the plug-in is loaded and publishes nothing.
    ASSERT_TRUE(world.waitForValue(u"Status"_s, u"Loaded"_s)) << world.value(u"Status"_s).toStdString();
    EXPECT_TRUE(world.playerWindowShown());
    EXPECT_EQ(world.value(u"Title"_s), QString());

    ASSERT_TRUE(vlc->send(u"play "_s + kTrack1));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"First"_s));
    const struct {
        const char *name, *text;
    } want[] = {{"Status", "Playing"}, {"Artist", "Ann; Bob"}, {"Album", "Record"}, {"Genre", "Jazz"},
                {"Year", "1999"},      {"SubTitle", ""},       {"Composer", "Cy"},  {"AlbumArtist", "Dee"},
                {"Conductor", ""},     {"Writer", "Eve"},      {"Producer", ""},    {"Bitrate", ""},
                {"Duration", "215.5"}};
    for (const auto &w : want)
        EXPECT_EQ(world.value(QLatin1String(w.name)), QString::fromUtf8(w.text)) << w.name;

    ASSERT_TRUE(vlc->send(u"status Paused"_s));
    ASSERT_TRUE(world.waitForValue(u"Status"_s, u"Pause"_s));
    EXPECT_EQ(world.value(u"Title"_s), u"First"_s);
    ASSERT_TRUE(vlc->send(u"status Playing"_s));
    ASSERT_TRUE(world.waitForValue(u"Status"_s, u"Playing"_s));

    // Internet radio: the track id stays while the title changes.
    ASSERT_TRUE(vlc->send(u"meta "_s + Track(u"/t/1"_s, u"Second"_s)));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"Second"_s));
    EXPECT_EQ(world.value(u"Status"_s), u"Playing"_s);
    EXPECT_EQ(world.value(u"Artist"_s), u"Ann"_s);
    EXPECT_EQ(world.value(u"Year"_s), QString());

    vlc->quit();
    ASSERT_TRUE(world.waitForValue(u"Status"_s, u"Unloaded"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !world.playerWindowShown(); }, 3000));
}

TEST_F(PlayerHost, MetadataAnnouncedOnlyAsInvalidatedIsFetched) {
    auto player = world.player(u"rhythmbox"_s);
    ASSERT_TRUE(player->send(u"play "_s + Track(u"/t/1"_s, u"One"_s)));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"One"_s));
    ASSERT_TRUE(player->send(u"invalidate "_s + Track(u"/t/2"_s, u"Two"_s, u"Cy"_s)));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"Two"_s));
    EXPECT_EQ(world.value(u"Artist"_s), u"Cy"_s);
    EXPECT_EQ(world.value(u"Status"_s), u"Playing"_s);
}

TEST_F(PlayerHost, FollowsAPlayerThatPlays) {
    auto a = world.player(u"a"_s);
    ASSERT_TRUE(a->send(u"play "_s + Track(u"/a/1"_s, u"From A"_s)));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"From A"_s));
    auto b = world.player(u"b"_s);
    ASSERT_TRUE(b->send(u"meta "_s + Track(u"/b/1"_s, u"From B"_s)));
    QTest::qWait(300);
    EXPECT_EQ(world.value(u"Title"_s), u"From A"_s); // b has not played yet
    // The latest to start playing is followed.
    ASSERT_TRUE(b->send(u"status Playing"_s));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"From B"_s));
    // b pauses while a plays on: a is followed again, and what a shows next.
    ASSERT_TRUE(b->send(u"status Paused"_s));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"From A"_s));
    EXPECT_EQ(world.value(u"Status"_s), u"Playing"_s);
    ASSERT_TRUE(a->send(u"meta "_s + Track(u"/a/2"_s, u"A again"_s)));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"A again"_s));
    // b plays again and stops: the same.
    ASSERT_TRUE(b->send(u"status Playing"_s));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"From B"_s));
    ASSERT_TRUE(b->send(u"status Stopped"_s));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"A again"_s));
    EXPECT_EQ(world.value(u"Status"_s), u"Playing"_s);
    // Nobody plays: the one that played last stays followed.
    ASSERT_TRUE(a->send(u"status Paused"_s));
    ASSERT_TRUE(world.waitForValue(u"Status"_s, u"Pause"_s));
    QTest::qWait(300);
    EXPECT_EQ(world.value(u"Title"_s), u"A again"_s);
    b->quit();
    QTest::qWait(300);
    EXPECT_EQ(world.value(u"Title"_s), u"A again"_s);
    EXPECT_EQ(world.value(u"Status"_s), u"Pause"_s);
    EXPECT_TRUE(world.playerWindowShown());
}

TEST_F(PlayerHost, ReloadsItsPluginsOnceWhenThePluginIsRegisteredAgain) {
    auto player = world.player(u"vlc"_s);
    ASSERT_TRUE(player->send(u"play "_s + Track(u"/t/1"_s, u"Kept"_s)));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"Kept"_s));
    // As the recorder's update button does: unregister, then register again.
    ASSERT_EQ(world.regsvr({u"/u"_s, u"/s"_s, QStringLiteral(SONVALE_PLUGIN)}), 0);
    ASSERT_EQ(world.regsvr({u"/s"_s, QStringLiteral(SONVALE_PLUGIN)}), 0);
    // Registration emptied the values; the reloaded plug-in publishes them again.
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"Kept"_s));
    EXPECT_EQ(world.value(u"Status"_s), u"Playing"_s);
    QTest::qWait(800);
    EXPECT_EQ(world.hostLog().count(u"reloading plug-ins"_s), 1) << world.hostLog().toStdString();
}

// The register long after the unregister (a slow machine): the unregister lets the plug-in
// go, the register loads it again, once.
TEST_F(PlayerHost, AnUnregisterAloneReleasesThePluginAndTheLaterRegisterReloadsItOnce) {
    auto player = world.player(u"vlc"_s);
    ASSERT_TRUE(player->send(u"play "_s + Track(u"/t/1"_s, u"Kept"_s)));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"Kept"_s));
    ASSERT_EQ(world.regsvr({u"/u"_s, u"/s"_s, QStringLiteral(SONVALE_PLUGIN)}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.hostLog().contains(u"plug-ins released"_s); }, 30000))
        << world.hostLog().toStdString();
    EXPECT_EQ(world.hostLog().count(u"reloading plug-ins"_s), 0) << world.hostLog().toStdString();
    ASSERT_EQ(world.regsvr({u"/s"_s, QStringLiteral(SONVALE_PLUGIN)}), 0);
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"Kept"_s, 30000));
    EXPECT_EQ(world.value(u"Status"_s), u"Playing"_s);
    QTest::qWait(800);
    EXPECT_EQ(world.hostLog().count(u"reloading plug-ins"_s), 1) << world.hostLog().toStdString();
}

TEST_F(PlayerHost, RefusesAnUnsafeLibraryAndStillRunsTheSafeOne) {
    const QString copy = world.registry.filePath(u"libUnsafe.so"_s);
    ASSERT_TRUE(QFile::copy(QStringLiteral(SONVALE_PLUGIN), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    const struct {
        QString clsid, path, why;
    } unsafe[] = {{u"{11111111-2222-3333-4444-555555555555}"_s, copy, u"writable by group or others"_s},
                  {u"{11111111-2222-3333-4444-666666666666}"_s, u"libSonvale4WMP.so"_s, u"not absolute"_s}};
    for (const auto &u : unsafe) {
        ASSERT_TRUE(reg::SetValue(reg::Hive::LocalMachine,
                                  u"SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins\\"_s + u.clsid,
                                  u"Capabilities"_s, reg::DwordValue(0x40000001)));
        ASSERT_TRUE(reg::SetValue(reg::Hive::ClassesRoot, u"CLSID\\"_s + u.clsid + u"\\InprocServer32"_s,
                                  QString(), reg::SzValue(u.path)));
    }
    auto player = world.player(u"vlc"_s);
    ASSERT_TRUE(player->send(u"play "_s + Track(u"/t/1"_s, u"Safe"_s)));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"Safe"_s));
    // The host's output can reach its log a moment after the value reached the registry.
    auto logComplete = [&] {
        const QString log = world.hostLog();
        for (const auto &u : unsafe)
            if (!log.contains(u.clsid) || !log.contains(u.why)) return false;
        return log.contains(u"started from"_s);
    };
    QTest::qWaitFor(logComplete, 5000);
    const QString log = world.hostLog();
    for (const auto &u : unsafe) {
        EXPECT_TRUE(log.contains(u.clsid) && log.contains(u.why)) << log.toStdString();
    }
    EXPECT_EQ(log.count(u"started from"_s), 1) << log.toStdString();
}

// Any program on the bus may send the players' signal with any arguments, and a player may
// answer with any types: the host ignores what is malformed, says so once, and goes on.
TEST_F(PlayerHost, MalformedMessagesAreIgnoredAndTheHostKeepsPublishing) {
    auto vlc = world.player(u"vlc"_s);
    ASSERT_TRUE(vlc->send(u"play "_s + Track(u"/t/1"_s, u"Before"_s)));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"Before"_s));

    // A dictionary of texts where the dictionary of variants belongs, from a stranger.
    QProcess send;
    send.setProcessEnvironment(world.environment());
    send.setProcessChannelMode(QProcess::ForwardedChannels);
    send.start(u"dbus-send"_s, {u"--session"_s, u"--type=signal"_s, u"/org/mpris/MediaPlayer2"_s,
                                u"org.freedesktop.DBus.Properties.PropertiesChanged"_s,
                                u"string:org.mpris.MediaPlayer2.Player"_s,
                                u"dict:string:string:PlaybackStatus,Paused"_s, u"array:string:"_s});
    if (!send.waitForFinished(10000) || send.exitCode() != 0) GTEST_SKIP() << "dbus-send cannot run";
    // The same and worse from the followed player itself, whose answers turn wrong too; and
    // a player that answers wrongly from its start.
    ASSERT_TRUE(vlc->send(u"malformed"_s));
    auto broken = world.player(u"broken"_s, {u"broken"_s});
    ASSERT_TRUE(broken->running());
    QTest::qWait(500);
    ASSERT_TRUE(world.hostRunning()) << world.hostLog().toStdString();
    EXPECT_EQ(world.value(u"Status"_s), u"Playing"_s); // no "Paused" was taken from them
    // Their only well-formed dictionary held no value of its right type: no new track.
    EXPECT_EQ(world.value(u"Title"_s), u"Before"_s);
    EXPECT_EQ(world.value(u"Artist"_s), u"Ann"_s);

    ASSERT_TRUE(vlc->send(u"play "_s + Track(u"/t/2"_s, u"After"_s)));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"After"_s));
    ASSERT_TRUE(vlc->send(u"status Paused"_s));
    ASSERT_TRUE(world.waitForValue(u"Status"_s, u"Pause"_s));
    EXPECT_TRUE(world.playerWindowShown());
    EXPECT_TRUE(world.hostRunning());
    const QString log = world.hostLog();
    EXPECT_EQ(log.count(u"ignored a malformed PropertiesChanged signal"_s), 1) << log.toStdString();
    EXPECT_EQ(log.count(u"ignored a malformed player properties"_s), 1) << log.toStdString();
}

TEST_F(PlayerHost, EndingTheHostUnloadsThePluginAndWithdrawsTheWindow) {
    auto player = world.player(u"vlc"_s);
    ASSERT_TRUE(player->send(u"play "_s + Track(u"/t/1"_s, u"Song"_s)));
    ASSERT_TRUE(world.waitForValue(u"Title"_s, u"Song"_s));
    ASSERT_TRUE(world.playerWindowShown());
    world.stopHost();
    EXPECT_EQ(world.value(u"Status"_s), u"Unloaded"_s);
    EXPECT_FALSE(world.playerWindowShown());
}

} // namespace
