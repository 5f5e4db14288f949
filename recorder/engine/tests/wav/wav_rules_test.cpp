#include "platform/riff/wav_reader.h"
#include "recorder/engine/tests/wav/wav_fixture.h"

#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>

using namespace wavtest;
using engine::WavFile;

namespace {

class WavRules : public WavFixture {};

} // namespace

TEST_F(WavRules, BaseNameComesFromTheTimeStampPattern) {
    ASSERT_TRUE(wav.OpenWavFile());
    EXPECT_EQ(wav.RecordingBaseName, QStringLiteral("240305070809"));
    EXPECT_EQ(wav.TempWavFile, folder() + QStringLiteral("/240305070809.wav"));
    EXPECT_TRUE(QFile::exists(wav.TempWavFile));

    settings.MusicFileTemplate1 = QStringLiteral("yyyy-mm-dd hh.nn");
    wav.DiscardWavFile();
    ASSERT_TRUE(wav.OpenWavFile());
    EXPECT_EQ(wav.RecordingBaseName, QStringLiteral("2024-03-05 07.08"));
}

TEST_F(WavRules, NameIsChosenEvenWithoutCaptureToFile) {
    flags.CaptureToFile = false;
    EXPECT_TRUE(wav.OpenWavFile());
    EXPECT_FALSE(wav.IsOpen());
    EXPECT_EQ(wav.RecordingBaseName, QStringLiteral("240305070809"));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(wav.WriteBufferToWav(Buffer(1, 1), false));
    EXPECT_TRUE(wav.CloseWavFile());
}

TEST_F(WavRules, SongsStartingInTheSameSecondNeverTouchEachOther) {
    media.RecordedSongData.Cover = QStringLiteral("http://covers/1.jpg");
    record(2);
    wav.CloseWavFile(); // kept: 240305070809.wav and its cover wait for the encoder
    ASSERT_EQ(media.RecordedSongData.TempFileName, QStringLiteral("240305070809"));

    flags.RecordNow = false; // the next one is discarded
    record(5);
    EXPECT_EQ(wav.RecordingBaseName, QStringLiteral("240305070809_2"));
    wav.CloseWavFile();
    EXPECT_EQ(files(), (QStringList{QStringLiteral("240305070809.jpg"), QStringLiteral("240305070809.wav")}));
    const auto w = riff::ReadWav(file(QStringLiteral("240305070809")));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->dataSize, 2u * 8820);
}

namespace {

struct KeepCase {
    const char *name;
    std::int32_t ignoreShortSongs;
    int lengthOfPause;  // silence mode when > 0
    std::int64_t bytes; // audio bytes written
    bool kept;
};

class KeepThreshold : public WavFixture, public ::testing::WithParamInterface<KeepCase> {};

} // namespace

TEST_P(KeepThreshold, SongMustBeLongerThanIgnoreShortSongs) {
    const KeepCase &c = GetParam();
    settings.IgnoreShortSongs = c.ignoreShortSongs;
    if (c.lengthOfPause > 0) {
        pause.EndOfSongDetection = 0;
        pause.LengthOfPause = c.lengthOfPause;
    }
    ASSERT_TRUE(wav.OpenWavFile());
    const engine::AudioBuffer full = Buffer(100, 100);
    std::int64_t left = c.bytes;
    while (left > 0) {
        engine::AudioBuffer b = full;
        b.header.dwBytesRecorded = std::uint32_t(std::min<std::int64_t>(left, 8820));
        ASSERT_EQ(wav.WriteAudio(b), WavFile::WriteResult::Written);
        left -= b.header.dwBytesRecorded;
    }
    wav.CloseWavFile();
    EXPECT_EQ(QFile::exists(file(QStringLiteral("240305070809"))), c.kept);
    EXPECT_EQ(events.encodes, c.kept ? 1 : 0);
    EXPECT_EQ(media.RecordedSongData.TempFileName, c.kept ? QStringLiteral("240305070809") : QString());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepThreshold,
                         ::testing::Values(KeepCase{"ExactlyThirtyFiveSeconds", 35, 0, 6174000, false},
                                           KeepCase{"OneFrameMore", 35, 0, 6174004, true},
                                           KeepCase{"TrimBringsItToTheLimit", 1, 2, 176400 + 2 * 8820, false},
                                           KeepCase{"TrimLeavesOneFrameMore", 1, 2, 176404 + 2 * 8820, true},
                                           KeepCase{"ShorterThanThePause", 0, 3, 2 * 8820, false},
                                           KeepCase{"ZeroSecondsKeepsAnyAudio", 0, 0, 4, true},
                                           KeepCase{"NoAudioAtAll", 0, 0, 0, false}),
                         [](const auto &i) { return std::string(i.param.name); });

namespace {

// Flags before a song end, and what the song and the flags are afterwards.
struct FlagCase {
    const char *name;
    bool recordNow, startWithNext, stopAtEnd, quitRequested, quitWhenDone, longEnough;
    bool kept, recordNowAfter, startWithNextAfter, captureAfter;
};

class RecordingFlagTable : public WavFixture, public ::testing::WithParamInterface<FlagCase> {};

} // namespace

TEST_P(RecordingFlagTable, SongEndAppliesTheFlags) {
    const FlagCase &c = GetParam();
    settings.IgnoreShortSongs = 1;
    flags.RecordNow = c.recordNow;
    flags.StartWithNextSong = c.startWithNext;
    flags.StopAtEndOfSong = c.stopAtEnd;
    flags.QuitRequested = c.quitRequested;
    flags.QuitWhenDone = c.quitWhenDone;
    record(c.longEnough ? 21 : 20);
    EXPECT_TRUE(wav.CloseWavFile());

    EXPECT_EQ(QFile::exists(file(QStringLiteral("240305070809"))), c.kept);
    EXPECT_EQ(flags.RecordNow, c.recordNowAfter);
    EXPECT_EQ(flags.StartWithNextSong, c.startWithNextAfter);
    EXPECT_FALSE(flags.StopAtEndOfSong);
    EXPECT_EQ(flags.CaptureToFile, c.captureAfter);
    EXPECT_FALSE(wav.IsOpen());
    EXPECT_TRUE(wav.TempWavFile.isEmpty());
    EXPECT_EQ(wav.WavBytes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingFlagTable,
    ::testing::Values(
        //        name                      RN     SWN    STOP   QREQ   QDONE  LONG   kept   RN'    SWN' CTF'
        FlagCase{"Recording", true, false, false, false, false, true, true, true, false, true},
        FlagCase{"RecordingButTooShort", true, false, false, false, false, false, false, true, false, true},
        FlagCase{"NotRecording", false, false, false, false, false, true, false, false, false, true},
        FlagCase{"StartWithNextSong", false, true, false, false, false, true, false, true, false, true},
        FlagCase{"WaitingAndAlreadyRecording", true, true, false, false, false, true, true, true, true, true},
        FlagCase{"StopAtEndKeepsThenStops", true, false, true, false, false, true, true, false, false, true},
        FlagCase{"StopAtEndWithNextSong", false, true, true, false, false, true, false, false, false, true},
        FlagCase{"QuitRequestedNotRecording", false, false, false, true, false, true, false, false, false,
                 false},
        FlagCase{"QuitRequestedStillRecording", true, false, false, true, false, true, true, true, false,
                 true},
        FlagCase{"QuitRequestedAndStop", true, false, true, true, false, true, true, false, false, false},
        FlagCase{"QuitWhenDone", true, false, false, false, true, true, true, true, false, false}),
    [](const auto &i) { return std::string(i.param.name); });

TEST_F(WavRules, KeptSongGetsSizeNameCoverAndEncoder) {
    media.RecordedSongData.Song = QStringLiteral("T");
    media.RecordedSongData.Cover = QStringLiteral("http://covers/t.jpg");
    record(45);
    wav.CloseWavFile();
    EXPECT_EQ(media.RecordedSongData.Size, 2); // 2.25 s
    EXPECT_EQ(media.RecordedSongData.TempFileName, QStringLiteral("240305070809"));
    EXPECT_EQ(events.covers, 1);
    EXPECT_EQ(events.encodes, 1);

    settings.StoreCoverImage = false;
    record(45);
    wav.CloseWavFile();
    EXPECT_EQ(events.covers, 1);
    EXPECT_EQ(events.encodes, 2);
}

TEST_F(WavRules, DiscardedSongTakesItsCoverWithIt) {
    flags.RecordNow = false;
    media.RecordedSongData.Cover = QStringLiteral("http://covers/t.jpg");
    record(3);
    events.SaveCoverImage(); // a cover stored for it meanwhile
    ASSERT_EQ(files().size(), 2);
    wav.CloseWavFile();
    EXPECT_TRUE(files().isEmpty());

    record(3);
    wav.DiscardWavFile();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(wav.IsOpen());
}

TEST_F(WavRules, SilenceModeMarksTheLevelHistory) {
    pause.EndOfSongDetection = 0;
    capture.LevelHistory.Add(700);
    ASSERT_TRUE(wav.WriteBufferToWav(Buffer(700, 700), false));
    EXPECT_EQ(capture.LevelHistory.Newest(), -700);
    capture.LevelHistory.Add(50);
    ASSERT_TRUE(wav.WriteBufferToWav(Buffer(0, 0), true));
    EXPECT_EQ(capture.LevelHistory.Newest(), -1);
    EXPECT_EQ(events.redraws, 2);
    // A pause buffer with no file open opens none.
    EXPECT_TRUE(wav.WriteBufferToWav(Buffer(0, 0), true));
    EXPECT_FALSE(wav.IsOpen());
}

// Recording armed for the next song: in silence mode the song whose file opens after a pause
// is that song, wherever the pause lay; audio from before the first pause may be the middle
// of a song and stays the current one.
TEST_F(WavRules, ArmedForTheNextSongTheSongAfterAPauseIsKept) {
    pause.EndOfSongDetection = 0;
    pause.LengthOfPause = 1;
    const auto song = [&](int buffers) {
        for (int i = 0; i < buffers; ++i) ASSERT_TRUE(wav.WriteBufferToWav(Buffer(3000, 3000), false));
    };
    const auto pauseStarts = [&] { ASSERT_TRUE(wav.WriteBufferToWav(Buffer(0, 0), true)); };
    flags.RecordNow = false;
    flags.StartWithNextSong = true;
    song(30); // started in the middle of a song
    EXPECT_FALSE(flags.RecordNow);
    pauseStarts(); // not kept; recording goes on with the next song, as before
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(flags.RecordNow);
    EXPECT_FALSE(flags.StartWithNextSong);

    for (const bool armedInThePause : {true, false}) {
        SCOPED_TRACE(armedInThePause ? "armed in the pause" : "armed before the first pause");
        flags = engine::RecordingFlags{};
        flags.CaptureToFile = true;
        engine::WavFile fresh(capture, pause, settings, flags, media, errors, events);
        wavPtr = &fresh;
        if (!armedInThePause) flags.StartWithNextSong = true;
        ASSERT_TRUE(fresh.WriteBufferToWav(Buffer(0, 0), true)); // the programme starts with a pause
        if (armedInThePause) flags.StartWithNextSong = true;
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(fresh.WriteBufferToWav(Buffer(3000, 3000), false));
        EXPECT_TRUE(flags.RecordNow);
        EXPECT_FALSE(flags.StartWithNextSong);
        ASSERT_TRUE(fresh.WriteBufferToWav(Buffer(0, 0), true));
        EXPECT_EQ(events.encodes, armedInThePause ? 1 : 2) << "the song was kept";
        fresh.DiscardWavFile();
        wavPtr = &wav;
    }
}

// A song skipped before it began (found on the exclude list during the pause) is not kept.
TEST_F(WavRules, ASongSkippedInThePauseBeforeItIsNotTheNextSong) {
    pause.EndOfSongDetection = 0;
    flags.RecordNow = false;
    flags.StartWithNextSong = true;
    ASSERT_TRUE(wav.WriteBufferToWav(Buffer(0, 0), true));
    wav.NextFileIsCurrentSong();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(wav.WriteBufferToWav(Buffer(3000, 3000), false));
    EXPECT_FALSE(flags.RecordNow);
    ASSERT_TRUE(wav.WriteBufferToWav(Buffer(0, 0), true));
    EXPECT_EQ(events.encodes, 0);
    EXPECT_TRUE(flags.RecordNow) << "recording goes on with the song after it";
}

TEST_F(WavRules, RingModesLeaveTheSilencePathAlone) {
    EXPECT_TRUE(wav.WriteBufferToWav(Buffer(5000, 5000), false));
    EXPECT_FALSE(wav.IsOpen());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(WavRules, SongReachingTheSizeLimitContinuesInANewFile) {
    wav.MaxDataBytes = 5 * 8820;
    record(12);
    EXPECT_EQ(wav.RecordingBaseName, QStringLiteral("240305070809_3"));
    EXPECT_EQ(wav.WavBytes, 2 * 8820);
    wav.CloseWavFile();
    for (const char *base : {"240305070809", "240305070809_2"}) {
        const auto w = riff::ReadWav(file(QString::fromLatin1(base)));
        ASSERT_TRUE(w) << base;
        EXPECT_EQ(w->dataSize, 5u * 8820) << base;
    }
    EXPECT_EQ(events.encodes, 3);
}

TEST_F(WavRules, CreateErrorIsRememberedWithItsCodeAndStopsCapture) {
    QDir(folder()).removeRecursively();
    QFile blocker(folder()); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(wav.OpenWavFile());
    EXPECT_FALSE(wav.IsOpen());
    EXPECT_FALSE(flags.CaptureToFile);
    EXPECT_EQ(errors.DeferredError, 903);
    EXPECT_EQ(errors.DeferredErrorCode, int(riff::Status::CannotOpen));
    EXPECT_EQ(errors.DeferredErrorFile, folder() + QStringLiteral("/240305070809.wav"));
}

TEST_F(WavRules, MissingRecordingFolderIsCreatedAgain) {
    QDir(folder()).removeRecursively();
    record(1);
    EXPECT_TRUE(wav.IsOpen());
    EXPECT_EQ(errors.DeferredError, 0);
}

namespace {

// Limits the size of files this process writes, so a write fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit l = old_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace

// A write error ends the song being recorded after its last buffer written whole: sizes and
// tags as a kept song has them, left in the recording folder (not encoded, never deleted).
TEST_F(WavRules, WriteErrorKeepsTheSongSoFarAndOnlyTheFirstErrorIsKept) {
    media.ProvidersEnable = true;
    media.RecordedSongData.StationName = QStringLiteral("Radio");
    media.RecordedSongData.Artist = QStringLiteral("Artist");
    media.RecordedSongData.Album = QStringLiteral("Album");
    media.RecordedSongData.Song = QStringLiteral("Title");
    ASSERT_TRUE(wav.OpenWavFile());
    const QString path = wav.TempWavFile;
    {
        // The fourth buffer fits only in part; the tags fit in what it leaves.
        FileSizeLimit limit(44 + 3 * 8820 + 100);
        const engine::AudioBuffer b = Buffer(300, 300);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(wav.WriteAudio(b), WavFile::WriteResult::Written);
        EXPECT_EQ(wav.WriteAudio(b), WavFile::WriteResult::WriteFailed);
    }
    EXPECT_FALSE(wav.IsOpen());
    EXPECT_FALSE(flags.CaptureToFile);
    EXPECT_EQ(errors.DeferredError, 905);
    EXPECT_EQ(errors.DeferredErrorCode, int(riff::Status::CannotWrite));
    EXPECT_EQ(errors.DeferredErrorFile, path);
    const auto w = riff::ReadWav(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->dataSize, 3u * 8820);
    EXPECT_FALSE(w->dataTruncated);
    EXPECT_EQ(w->riffSize, std::uint32_t(QFileInfo(path).size() - 8));
    QStringList tags;
    EXPECT_TRUE(riff::ReadWavInfoTags(path, {QStringLiteral("IART"), QStringLiteral("INAM")}, tags));
    EXPECT_EQ(tags, (QStringList{QStringLiteral("Artist"), QStringLiteral("Title")}));
    EXPECT_EQ(wav.KeptFiles, QStringList{path});
    EXPECT_EQ(events.encodes, 0);

    // Nothing more reaches that file, and a later create error does not replace the first.
    EXPECT_TRUE(wav.WriteBufferToWav(Buffer(1, 1), false));
    EXPECT_TRUE(wav.CloseWavFile());
    EXPECT_EQ(riff::ReadWav(path)->dataSize, 3u * 8820);
    flags.CaptureToFile = true;
    QDir(folder()).removeRecursively();
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(wav.OpenWavFile());
    EXPECT_EQ(errors.DeferredError, 905);
    EXPECT_EQ(errors.DeferredErrorCode, int(riff::Status::CannotWrite));
    EXPECT_EQ(errors.DeferredErrorFile, path);
}

// Audio that is not being recorded (waiting for the next song) is not kept: its song end
// would have deleted it too.
TEST_F(WavRules, WriteErrorWhileNotRecordingLeavesNoFile) {
    flags.RecordNow = false;
    ASSERT_TRUE(wav.OpenWavFile());
    {
        FileSizeLimit limit(44 + 2 * 8820 + 100);
        const engine::AudioBuffer b = Buffer(300, 300);
        for (int i = 0; i < 2; ++i) ASSERT_EQ(wav.WriteAudio(b), WavFile::WriteResult::Written);
        EXPECT_EQ(wav.WriteAudio(b), WavFile::WriteResult::WriteFailed);
    }
    EXPECT_EQ(errors.DeferredError, 905);
    EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
    EXPECT_TRUE(wav.KeptFiles.isEmpty());
}
