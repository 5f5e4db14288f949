// The Media Player provider on the values the plug-in publishes (a private registry) and a
// player window that is there or not.
#include "platform/registry/registry.h"
#include "recorder/providers/current_provider.h"
#include "recorder/providers/provider_wmp.h"
#include "recorder/providers/tests/recording_host.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace providers;
using namespace Qt::StringLiterals;
using providers::testing::ProviderWorld;

namespace {

const QString kDataKey =
    u"Software\\Microsoft\\MediaPlayer\\UIPlugins\\{4DB2DDEA-226A-4791-9F22-D293B7105258}"_s;

class FakeDesktop : public WindowLookup {
public:
    bool TopLevelWindowExists(const QString &className, const QString &text) override {
        ++searches;
        return open && className == windowClass && text == windowText;
    }
    bool open = true;
    QString windowClass = u"WMPlayerApp"_s;
    QString windowText = u"Windows Media Player"_s;
    int searches = 0;
};

class MediaPlayerProvider : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("SONVALE_REGISTRY_DIR", QFile::encodeName(dir.path()));
    }
    void TearDown() override { qunsetenv("SONVALE_REGISTRY_DIR"); }

    // The values of a registered plug-in that plays a track; status nullopt: no Status value.
    static void publish(const std::optional<QString> &status) {
        reg::Batch b(reg::Hive::CurrentUser);
        b.CreateKey(kDataKey);
        if (status) b.SetValue(kDataKey, u"Status"_s, reg::SzValue(*status));
        for (const auto &[name, text] : {std::pair{"Artist", "The Artist"},
                                         {"Title", "The Title"},
                                         {"Album", "The Album"},
                                         {"Genre", "Jazz"},
                                         {"Year", "1999"}})
            b.SetValue(kDataKey, QLatin1String(name), reg::SzValue(QString::fromUtf8(text)));
        ASSERT_TRUE(b.Commit());
    }

    QTemporaryDir dir;
    ProviderWorld w;
    FakeDesktop desktop;
};

struct StatusCase {
    const char *what;
    std::optional<QString> status;
    bool playing;
};

class MediaPlayerStatus : public MediaPlayerProvider, public ::testing::WithParamInterface<StatusCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaPlayerStatus,
    ::testing::Values(StatusCase{"missing", std::nullopt, false}, StatusCase{"empty", u""_s, false},
                      StatusCase{"Playing", u"Playing"_s, true},
                      StatusCase{"playing_lower_case", u"playing"_s, false},
                      StatusCase{"Pause", u"Pause"_s, false}, StatusCase{"Stopp", u"Stopp"_s, false},
                      StatusCase{"Ready", u"Ready"_s, false}, StatusCase{"Unloaded", u"Unloaded"_s, false}),
    [](const auto &p) { return std::string(p.param.what); });

TEST_P(MediaPlayerStatus, OnlyPlayingGivesTheTrackAndTheWindowKeepsTheSource) {
    const StatusCase &c = GetParam();
    publish(c.status);
    for (const bool windowOpen : {true, false}) {
        SCOPED_TRACE(windowOpen ? "window open" : "window gone");
        w.media.SourceName = engine::kNoStationData;
        desktop.open = true;
        clsProviderWMP p(w.ctx, desktop);
        ASSERT_EQ(w.media.SourceName, kMediaPlayerSource);
        desktop.open = windowOpen;
        w.media.LiveSongData.StationDescr = u"stale"_s;
        w.media.LiveSongData.Cover = u"http://stale/cover.jpg"_s;
        p.GetStationData();
        const engine::STATIONANDSONGDATA &live = w.media.LiveSongData;
        if (c.playing) {
            EXPECT_EQ(live.StationName, u"Jazz"_s);
            EXPECT_EQ(live.Artist, u"The Artist"_s);
            EXPECT_EQ(live.Song, u"The Title"_s);
            EXPECT_EQ(live.Album, u"The Album"_s);
        } else {
            EXPECT_TRUE(live.StationName.isEmpty() && live.Artist.isEmpty() && live.Song.isEmpty() &&
                        live.Album.isEmpty());
        }
        EXPECT_TRUE(live.StationDescr.isEmpty());
        EXPECT_TRUE(live.Cover.isEmpty());
        // Playing keeps the source even without the window; otherwise the window decides.
        EXPECT_EQ(w.media.SourceName, c.playing || windowOpen ? kMediaPlayerSource : QString());
    }
}

TEST_F(MediaPlayerProvider, WithoutThePlayerWindowTheSourceIsNotTakenUp) {
    publish(u"Playing"_s);
    const struct {
        bool open;
        QString cls, text;
    } cases[] = {{false, u"WMPlayerApp"_s, u"Windows Media Player"_s},
                 {true, u"WMPlayerApp2"_s, u"Windows Media Player"_s},
                 {true, u"WMPlayerApp"_s, u"windows media player"_s}};
    for (const auto &c : cases) {
        desktop.open = c.open;
        desktop.windowClass = c.cls;
        desktop.windowText = c.text;
        w.media.SourceName = engine::kNoStationData;
        w.media.MixerSection = u"MixerRadio"_s;
        w.media.LiveSongData.Song = u"old"_s;
        w.media.RecordedSongData.Song = u"old"_s;
        w.host.calls.clear();
        clsProviderWMP p(w.ctx, desktop);
        EXPECT_EQ(w.media.SourceName, engine::kNoStationData);
        EXPECT_EQ(w.media.MixerSection, u"Mixer"_s);
        EXPECT_TRUE(w.media.LiveSongData.Song.isEmpty());
        EXPECT_TRUE(w.media.RecordedSongData.Song.isEmpty());
        EXPECT_TRUE(w.host.calls.isEmpty());
    }
}

TEST_F(MediaPlayerProvider, TakingUpTheSourceAppliesTheNewSourceRuleEveryTime) {
    w.media.MixerAutoUpdate = true;
    w.level.PauseDetectionMode = -1;
    w.flags.CaptureToFile = false;
    {
        clsProviderWMP p(w.ctx, desktop);
        EXPECT_EQ(w.media.MixerSection, u"MixerWindows Media Player"_s);
        EXPECT_EQ(w.level.PauseDetectionMode, engine::PauseDetect);
        EXPECT_TRUE(w.flags.CaptureToFile);
        // Nothing is read before the first poll.
        EXPECT_TRUE(w.media.LiveSongData.Song.isEmpty());
    }
    { clsProviderWMP again(w.ctx, desktop); }
    EXPECT_EQ(w.host.calls, (QStringList{u"LoadSourceSettings(Windows Media Player)"_s,
                                         u"LoadMixerSection(MixerWindows Media Player)"_s,
                                         u"LoadSourceSettings(Windows Media Player)"_s,
                                         u"LoadMixerSection(MixerWindows Media Player)"_s}));
    // A new source while others have settings: the take-over dialog asks.
    w.host.calls.clear();
    w.media.AddKnownSource(u"Radio One"_s);
    clsProviderWMP asks(w.ctx, desktop);
    EXPECT_EQ(w.host.calls, QStringList{u"ShowProviderDialog"_s});
}

TEST_F(MediaPlayerProvider, TheTerminatorEmptiesTheLiveDataAndRestartAsksNothing) {
    publish(u"Playing"_s);
    CurrentProviderSlot slot;
    clsProviderWMP &p = slot.Replace<clsProviderWMP>(w.ctx, desktop);
    EXPECT_FALSE(p.RestartRadio());
    p.GetSongData();
    EXPECT_EQ(w.media.LiveSongData.Song, u"The Title"_s);
    EXPECT_EQ(w.media.LiveSongData.StationName, u"Jazz"_s);
    w.media.LiveSongData.Size = 31;
    slot.Release();
    EXPECT_TRUE(w.media.LiveSongData.Song.isEmpty());
    EXPECT_EQ(w.media.LiveSongData.Size, 31);
}

} // namespace
