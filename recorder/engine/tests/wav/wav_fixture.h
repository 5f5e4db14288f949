#pragma once
// A WavFile over a temporary recording folder, a fixed clock and recording doubles.
#include "base/clock.h"
#include "framework/app_globals.h"
#include "recorder/engine/wav_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace wavtest {

class RecordingEvents : public engine::WavFileEvents {
public:
    explicit RecordingEvents(engine::WavFile *&wav) : wav_(wav) {}
    void SaveCoverImage() override {
        ++covers;
        QFile f(engine::RecordingFolder() + QLatin1Char('/') + wav_->RecordingBaseName +
                QStringLiteral(".jpg"));
        if (f.open(QIODevice::WriteOnly)) f.write("jpeg");
    }
    void StartEncodeTimer() override { ++encodes; }
    void RedrawHistogram() override { ++redraws; }
    int covers = 0, encodes = 0, redraws = 0;

private:
    engine::WavFile *&wav_;
};

// One buffer of 1/20 s at 44.1 kHz whose frames all hold (l, r).
inline engine::AudioBuffer Buffer(std::int16_t l, std::int16_t r, int frames = 2205) {
    engine::AudioBuffer b;
    b.resizeFrames(frames);
    for (int i = 0; i < frames; ++i) b.setFrame(i, l, r);
    b.header.lpData = b.samples.data();
    b.header.dwBufferLength = std::uint32_t(frames * 4);
    b.header.dwBytesRecorded = std::uint32_t(frames * 4);
    return b;
}

class WavFixture : public ::testing::Test {
protected:
    WavFixture() : clock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), scoped(clock) {
        fw::app().Paths[fw::TempPath] = temp.path();
        QDir().mkpath(engine::RecordingFolder());
        flags.CaptureToFile = true;
        flags.RecordNow = true;
        pause.EndOfSongDetection = 1; // ring modes: no trim, no histogram markers
        settings.IgnoreShortSongs = 0;
        wavPtr = &wav;
    }

    QString folder() const { return engine::RecordingFolder(); }
    QString file(const QString &base, const char *ext = ".wav") const {
        return folder() + QLatin1Char('/') + base + QString::fromLatin1(ext);
    }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }
    // Opens a file and writes count buffers through the ring writer's path.
    void record(int count, std::int16_t l = 1000, std::int16_t r = -1000) {
        if (!wav.IsOpen()) {
            ASSERT_TRUE(wav.OpenWavFile());
        }
        const engine::AudioBuffer b = Buffer(l, r);
        for (int i = 0; i < count; ++i) ASSERT_EQ(wav.WriteAudio(b), engine::WavFile::WriteResult::Written);
    }

    QTemporaryDir temp;
    base::FakeClock clock;
    base::ScopedClock scoped;
    engine::CaptureState capture;
    engine::PauseSettings pause;
    engine::RecordingSettings settings;
    engine::RecordingFlags flags;
    engine::MediaData media;
    engine::DeferredErrorState errors;
    engine::WavFile *wavPtr = nullptr;
    RecordingEvents events{wavPtr};
    engine::WavFile wav{capture, pause, settings, flags, media, errors, events};
};

} // namespace wavtest
