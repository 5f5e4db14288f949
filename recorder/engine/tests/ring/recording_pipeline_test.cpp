// The demo device's songs through capture, level and pause processing, the ring writer and
// the temporary WAV files, driven slot by slot without real time.
#include "platform/audio/demo_programme.h"
#include "platform/audio/demo_source.h"
#include "platform/riff/tests/audio_probe.h"
#include "platform/riff/wav_reader.h"
#include "recorder/engine/audio_writer.h"
#include "recorder/engine/tests/capture/capture_harness.h"
#include "recorder/engine/tests/wav/wav_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace {

constexpr int kSlotFrames = 2205; // one slot at 44.1 kHz

class DemoCatalog : public audio::DeviceCatalog {
public:
    QList<audio::DeviceInfo> List(QList<audio::DeviceNote> *notes) override {
        if (notes) notes->clear();
        audio::DeviceInfo d;
        d.szPname = audio::DemoDeviceName();
        d.dwFormats = audio::WAVE_FORMAT_4S16 | audio::WAVE_FORMAT_48S16;
        d.kind = audio::DeviceKind::Demo;
        return {d};
    }
    std::unique_ptr<audio::CaptureSource> Source(const audio::DeviceInfo &) override {
        return std::make_unique<audio::DemoSource>(audio::Pacing::Immediate);
    }
};

class NoWindows : public engine::WavFileEvents {
public:
    void SaveCoverImage() override {}
    void StartEncodeTimer() override { ++kept; }
    void RedrawHistogram() override {}
    int kept = 0;
};

engine::STATIONANDSONGDATA Tags(int k) {
    engine::STATIONANDSONGDATA d;
    d.StationName = QStringLiteral("Demo FM");
    d.Artist = QStringLiteral("Artist %1").arg(k);
    d.Song = QStringLiteral("Song %1").arg(k);
    d.Album = QStringLiteral("Album %1").arg(k);
    return d;
}

std::int32_t PeakOf(const QByteArray &pcm) {
    std::int32_t peak = 0;
    const auto *s = reinterpret_cast<const std::int16_t *>(pcm.constData());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i) peak = std::max(peak, std::abs(std::int32_t(s[i])));
    return peak;
}

class RecordingPipeline : public ::testing::TestWithParam<int> {
protected:
    RecordingPipeline() : clock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), scoped(clock) {
        fw::app().Paths[fw::TempPath] = temp.path();
        QDir().mkpath(engine::RecordingFolder());
        settings.PollRecordingBuffers = 0;
        settings.InputDevice = 0;
        pause.EndOfSongDetection = GetParam();
        level.PauseDetectionMode = engine::PauseDetect;
        flags.CaptureToFile = true;
        flags.RecordNow = true;
        recording.IgnoreShortSongs = 35;
        // The longest search before the mark, so that the window holds the demo's pauses.
        cut.EndOfSongThreshold0 = 5000;
        view.waveIn = &waveIn;
        view.settings = &settings;
    }
    ~RecordingPipeline() override { waveIn.CloseWaveIn(); }

    // Captures one more slot and lets the notification hand it on.
    void feedSlot() {
        ++slots;
        while (fed < slots * kSlotFrames) {
            const int got = waveIn.device().pump();
            ASSERT_GT(got, 0);
            fed += got;
        }
        QCoreApplication::sendPostedEvents();
        clock.advanceMs(50);
    }
    // Index of the song (with the pause after it) that frame f belongs to.
    int songAt(std::int64_t f) const {
        int k = 0;
        while (programme.song(k).nextStart() <= f) ++k;
        return k;
    }
    QStringList wavs() const {
        return QDir(engine::RecordingFolder()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    }

    capture_test::LogFolder log;
    QTemporaryDir temp;
    base::FakeClock clock;
    base::ScopedClock scoped;
    engine::CaptureSettings settings;
    engine::CaptureState capture;
    engine::PauseSettings pause;
    engine::LevelState level;
    engine::CutSettings cut;
    engine::RecordingSettings recording;
    engine::RecordingFlags flags;
    engine::MediaData media;
    engine::DeferredErrorState errors;
    NoWindows events;
    engine::WavFile wav{capture, pause, recording, flags, media, errors, events};
    engine::LevelPause levels{capture, pause, level, wav};
    capture_test::FakeView view;
    engine::mmTimer timer;
    DemoCatalog catalog;
    engine::WaveIn waveIn{settings, capture, levels, view, timer, catalog, true};
    engine::AudioWriter writer{capture, pause, cut, flags, wav};
    audio::DemoProgramme programme;
    std::int64_t slots = 0, fed = 0;
};

} // namespace

TEST_P(RecordingPipeline, EverySongBecomesOneTaggedWavWithoutItsPause) {
    constexpr int kSongs = 3;
    ASSERT_TRUE(waveIn.FillInputDevices());
    ASSERT_TRUE(view.openedOk);
    const bool ringMode = pause.EndOfSongDetection != 0;

    int tagged = 0; // the song whose media data RecordedSongData holds
    media.RecordedSongData = Tags(0);
    int marked = 0;
    while (events.kept < kSongs) {
        ASSERT_LT(slots, 20 * 60 * 10) << "songs did not end";
        feedSlot();
        const int k = songAt(fed);
        if (!ringMode) {
            // The media data of the song that plays; the old song closes in its own pause.
            if (k != tagged) media.RecordedSongData = Tags(tagged = k);
            continue;
        }
        // The media data announce a new song half a second after it began; the song after
        // the cut takes the data read when the change was marked.
        if (k > marked && fed >= programme.song(k).start + 10 * kSlotFrames) {
            media.LiveSongData = Tags(k);
            writer.MarkSongChange();
            marked = k;
        }
        if (slots % 20 == 0) {
            ASSERT_TRUE(writer.WriteAudioBuffers(false));
        }
    }

    const QStringList files = wavs();
    ASSERT_GE(files.size(), kSongs);
    for (int k = 0; k < kSongs; ++k) {
        SCOPED_TRACE(k);
        const QString path = engine::RecordingFolder() + QLatin1Char('/') + files[k];
        const auto w = riff::ReadWav(path);
        ASSERT_TRUE(w);
        const audio::DemoProgramme::Song song = programme.song(k);
        const std::int64_t frames = w->dataSize / 4;
        // Whole slots around the song: at most one partial slot at either end.
        EXPECT_GE(frames, song.frames - 2 * kSlotFrames);
        EXPECT_LE(frames, song.frames + 2 * kSlotFrames);
        // Neither end is a slot of pause.
        const QByteArray pcm = riff::ReadWavData(path);
        EXPECT_GT(PeakOf(pcm.left(kSlotFrames * 4)), audio::DemoProgramme::PauseAmplitude);
        EXPECT_GT(PeakOf(pcm.right(kSlotFrames * 4)), audio::DemoProgramme::PauseAmplitude);

        const auto probe = testprobe::Ffprobe(path);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->samples, frames);
        EXPECT_EQ(probe->artist, Tags(k).Artist);
        EXPECT_EQ(probe->title, Tags(k).Song);
        EXPECT_EQ(probe->genre, Tags(k).StationName);
    }
    EXPECT_EQ(errors.DeferredError, 0);
    EXPECT_EQ(writer.LostSlots, 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, RecordingPipeline, ::testing::Values(0, 1), [](const auto &i) {
    return i.param == 0 ? "SilenceEndsSongs" : "MediaDataEndsSongs";
});
