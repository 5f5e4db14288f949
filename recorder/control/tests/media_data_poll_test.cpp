// The media-data poll: a new title marks a cut and the histogram once; late album and cover
// data reach the song being recorded.
#include "supervisor_world.h"

#include <gtest/gtest.h>

namespace rec::testing {
namespace {

struct MediaDataPoll : ::testing::Test {
    void SetUp() override {
        w.identifySource();
        w.ctx.pause.EndOfSongDetection = 1;
        w.ticks(2);
        w.capture.LevelHistory.Add(500);
        w.capture.AudioWriteIndex = 42;
    }
    void play(const char *artist, const char *song, const char *album = "", const char *cover = "") {
        w.station.Artist = QString::fromLatin1(artist);
        w.station.Song = QString::fromLatin1(song);
        w.station.Album = QString::fromLatin1(album);
        w.station.Cover = QString::fromLatin1(cover);
    }
    bool cutMarked() const { return w.ctx.flags.CutPending && w.ctx.level.SongChanged; }
    void clearMarks() {
        w.ctx.flags.CutPending = false;
        w.ctx.level.SongChanged = false;
    }
    World w;
};

TEST(MediaDataPollStart, NothingBeforeTheStartUpTick) {
    World w;
    FakeProvider &p = w.identifySource();
    w.ctx.pause.EndOfSongDetection = 1;
    w.tick();
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_EQ(p.polls, 0);
    w.tick();
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_EQ(p.polls, 1);
}

TEST_F(MediaDataPoll, NewTitleMarksTheCutAndTheHistogramOnce) {
    play("A", "One");
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_TRUE(cutMarked());
    EXPECT_EQ(w.capture.AudioMarkIndex, 42);
    EXPECT_EQ(w.capture.LevelHistory.Newest(), -2);
    EXPECT_TRUE(w.ctx.RedrawHistogram);
    clearMarks();
    w.ctx.RedrawHistogram = false;
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_FALSE(cutMarked());
    play("B", "One"); // another artist counts as a new song too
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_TRUE(cutMarked());
    EXPECT_TRUE(w.ctx.RedrawHistogram);
}

TEST_F(MediaDataPoll, LateAlbumAndCoverReachTheRecordedSong) {
    play("A", "One");
    w.supervisor.tmrGetMediaData_Timer();
    clearMarks();
    w.ctx.media.RecordedSongData.Artist = QStringLiteral("A");
    w.ctx.media.RecordedSongData.Song = QStringLiteral("One");
    play("A", "One", "Album", "http://cover");
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_FALSE(cutMarked());
    EXPECT_EQ(w.ctx.media.RecordedSongData.Album, QStringLiteral("Album"));
    EXPECT_EQ(w.ctx.media.RecordedSongData.Cover, QStringLiteral("http://cover"));
}

// Until the new title is taken over, the record is the song before's: the new song's late
// album and cover are not its own.
TEST_F(MediaDataPoll, LateAlbumOfTheNextSongStaysOffTheSongBefore) {
    w.ctx.media.RecordedSongData.Artist = QStringLiteral("A");
    w.ctx.media.RecordedSongData.Song = QStringLiteral("One");
    w.ctx.media.RecordedSongData.Album = QStringLiteral("First album");
    play("A", "One", "First album");
    w.supervisor.tmrGetMediaData_Timer();
    play("B", "Two");
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_TRUE(cutMarked());
    play("B", "Two", "Second album", "http://cover2");
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_EQ(w.ctx.media.RecordedSongData.Album, QStringLiteral("First album"));
    EXPECT_TRUE(w.ctx.media.RecordedSongData.Cover.isEmpty());
}

TEST_F(MediaDataPoll, TitleMissingForOnePollCountsAsANewSong) {
    play("A", "One");
    w.supervisor.tmrGetMediaData_Timer();
    clearMarks();
    const int covers = w.view.coverLoads;
    play("A", "");
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_FALSE(cutMarked());
    EXPECT_EQ(w.view.coverLoads, covers); // an empty title changes nothing
    play("A", "One");
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_TRUE(cutMarked());
}

TEST_F(MediaDataPoll, EmptyHistoryGetsNoMarker) {
    w.capture.LevelHistory.Clear();
    play("A", "One");
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_TRUE(cutMarked());
    EXPECT_FALSE(w.ctx.RedrawHistogram);
    EXPECT_EQ(w.capture.LevelHistory.Count(), 0);
}

TEST_F(MediaDataPoll, FailingReadEndsThePollQuietly) {
    play("A", "One");
    w.provider()->failPolls = true;
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_FALSE(cutMarked());
    w.provider()->failPolls = false;
    w.supervisor.tmrGetMediaData_Timer();
    EXPECT_TRUE(cutMarked());
}

} // namespace
} // namespace rec::testing
