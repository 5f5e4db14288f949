#include "recorder/providers/current_provider.h"
#include "recorder/providers/provider.h"
#include "recorder/providers/tests/recording_host.h"

#include <gtest/gtest.h>

using namespace providers;
using providers::testing::ProviderWorld;

namespace {

engine::STATIONANDSONGDATA FullRecord() {
    engine::STATIONANDSONGDATA d;
    d.StationName = QStringLiteral("S");
    d.StationDescr = QStringLiteral("D");
    d.Artist = QStringLiteral("A");
    d.Song = QStringLiteral("T");
    d.Album = QStringLiteral("B");
    d.Cover = QStringLiteral("http://c/x.jpg");
    d.RemainingTime = 12;
    d.RemainingTimeAsString = QStringLiteral("0:12");
    d.Size = 200;
    d.TempFileName = QStringLiteral("240305070809");
    return d;
}

} // namespace

TEST(SongRecord, ClearEmptiesTheMediaDataButKeepsSizeAndFileName) {
    engine::STATIONANDSONGDATA d = FullRecord();
    d.Clear();
    engine::STATIONANDSONGDATA want;
    want.Size = 200;
    want.TempFileName = QStringLiteral("240305070809");
    EXPECT_EQ(d, want);
}

TEST(KnownSources, LookupIgnoresCaseAndKeepsOrder) {
    engine::MediaData m;
    m.AddKnownSource(QStringLiteral("Radio One"));
    m.AddKnownSource(QStringLiteral("RADIO ONE"));
    m.AddKnownSource(QStringLiteral("Windows Media Player"));
    EXPECT_EQ(m.KnownSources.Count(), 2);
    EXPECT_TRUE(m.IsKnownSource(QStringLiteral("radio one")));
    EXPECT_EQ(m.KnownSources.Item(1), QStringLiteral("Radio One"));
    EXPECT_FALSE(m.IsKnownSource(QStringLiteral("Radio Two")));
}

TEST(NoSourceProvider, ConstructorResetsTheSourceAndLoadsItsSettings) {
    ProviderWorld w;
    w.media.LiveSongData = FullRecord();
    w.media.RecordedSongData = FullRecord();
    w.media.SourceName = QStringLiteral("Radio One");
    w.media.MixerSection = QStringLiteral("MixerRadio One");
    w.media.MixerAutoUpdate = true;
    w.media.AddKnownSource(QStringLiteral("Radio One")); // not consulted
    w.level.PauseDetectionMode = -1;

    clsProvider p(w.ctx);

    EXPECT_TRUE(w.media.LiveSongData.Song.isEmpty());
    EXPECT_EQ(w.media.LiveSongData.Size, 200); // Size and TempFileName are never cleared
    EXPECT_TRUE(w.media.RecordedSongData.Artist.isEmpty());
    EXPECT_EQ(w.media.RecordedSongData.TempFileName, QStringLiteral("240305070809"));
    EXPECT_EQ(w.media.SourceName, QStringLiteral("NoStationData"));
    EXPECT_EQ(w.media.MixerSection, QStringLiteral("Mixer"));
    EXPECT_EQ(w.level.PauseDetectionMode, 0x7FFFFFFF);
    EXPECT_TRUE(w.flags.CaptureToFile);
    EXPECT_EQ(w.host.calls, (QStringList{QStringLiteral("LoadSourceSettings(NoStationData)"),
                                         QStringLiteral("LoadMixerSection(Mixer)")}));
}

TEST(NoSourceProvider, MixerIsLeftAloneWithoutAutoUpdateAndFailuresAreSkipped) {
    ProviderWorld w;
    w.host.failSettings = true;
    clsProvider p(w.ctx);
    EXPECT_EQ(w.host.calls, QStringList{QStringLiteral("LoadSourceSettings(NoStationData)")});
    EXPECT_TRUE(w.flags.CaptureToFile);
}

TEST(NoSourceProvider, ReadsNothingAndCannotRestart) {
    ProviderWorld w;
    clsProvider p(w.ctx);
    w.media.LiveSongData.Song = QStringLiteral("left alone");
    p.GetStationData();
    p.GetSongData();
    EXPECT_EQ(w.media.LiveSongData.Song, QStringLiteral("left alone"));
    EXPECT_FALSE(p.RestartRadio());
}

namespace {

// A provider that finds a source in its constructor and empties LiveSongData when released,
// as the providers that read a source do.
class FindingProvider : public clsProvider {
public:
    FindingProvider(ProviderContext &ctx, QStringList &log, const QString &title)
        : clsProvider(ctx, SourceProvider{}), log_(log) {
        ctx_.media.SourceName = QStringLiteral("Radio One");
        ctx_.media.LiveSongData.Song = title;
        log_ << QStringLiteral("construct %1").arg(title);
    }
    ~FindingProvider() override {
        ctx_.media.LiveSongData.Clear();
        log_ << QStringLiteral("release");
    }
    void GetStationData() override { ctx_.media.LiveSongData.Song = QStringLiteral("read again"); }

private:
    QStringList &log_;
};

} // namespace

TEST(CurrentProvider, SuccessorIsConstructedBeforeThePredecessorIsReleased) {
    ProviderWorld w;
    QStringList log;
    CurrentProviderSlot current;
    current.Replace<FindingProvider>(w.ctx, log, QStringLiteral("first"));
    current.Replace<FindingProvider>(w.ctx, log, QStringLiteral("second"));

    EXPECT_EQ(log, (QStringList{QStringLiteral("construct first"), QStringLiteral("construct second"),
                                QStringLiteral("release")}));
    // The old terminator emptied what the new constructor read; the source name stays.
    EXPECT_TRUE(w.media.LiveSongData.Song.isEmpty());
    EXPECT_EQ(w.media.SourceName, QStringLiteral("Radio One"));
    current->GetStationData();
    EXPECT_EQ(w.media.LiveSongData.Song, QStringLiteral("read again"));

    current.Replace<clsProvider>(w.ctx);
    EXPECT_EQ(w.media.SourceName, QStringLiteral("NoStationData"));
    current.Release();
    EXPECT_FALSE(current);
}
