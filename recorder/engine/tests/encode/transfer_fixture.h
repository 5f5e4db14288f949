#pragma once
// A recorder's folders in a temporary directory, a kept temporary WAV as the recorder
// leaves it, and a Transfer wired to a recording host.
#include "framework/app_globals.h"
#include "recorder/engine/transfer.h"
#include "recorder/engine/wav_file.h"
#include "tests/support/tone_wav.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace enctest {

struct RecordingHost : engine::EncodeHost {
    QStringList watchListAdds;
    int unloads = 0;
    QList<QPair<int, QVariantList>> errors;
    void AddToWatchList(int index, const QString &song) override {
        watchListAdds << QString::number(index) + QLatin1Char(':') + song;
    }
    void UnloadMain() override { ++unloads; }
    void ShowError(int message, const QVariantList &params) override { errors.append({message, params}); }
};

// A 44.1 kHz 16-bit stereo WAV of a 440 Hz tone, with the recorder's tag list when tags
// are given (ids IGNR, IART, IALB, INAM).
inline QByteArray MakeWav(double seconds, const QStringList &tags = {}) {
    QList<QPair<QByteArray, QByteArray>> info;
    const char *ids[] = {"IGNR", "IART", "IALB", "INAM"};
    for (int i = 0; i < 4 && i < tags.size(); ++i) info.append({ids[i], tags[i].toUtf8()});
    return testwav::ToneWav(seconds, info);
}

inline void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

inline QString ReadText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct NoWavEvents : engine::WavFileEvents {
    void SaveCoverImage() override {}
    void StartEncodeTimer() override { ++encodeTimerStarts; }
    void RedrawHistogram() override {}
    int encodeTimerStarts = 0;
};

class TransferTest : public ::testing::Test {
protected:
    TransferTest() : transfer(media, flags, pause, host) {
        transfer.jobEnded = [this](const engine::EncodeResult &r, bool ok) { ended_[r.job] = ok; };
        fw::app().Paths[fw::TempPath] = dir.filePath(QStringLiteral("temp"));
        for (const QString &folder : {recording(), music(), logFolder()}) QDir().mkpath(folder);
        fw::app().Paths[fw::MusicPath] = music();
        fw::app().Paths[fw::LogFilePath] = logFolder();
        fw::app().LogToFile = true;
    }

    QString recording() const { return engine::RecordingFolder(); }
    QString music() const { return dir.filePath(QStringLiteral("music")); }
    QString logFolder() const { return dir.filePath(QStringLiteral("log")); }

    // Leaves a kept recording with its cover, as closing a song does, and makes it the
    // recorded song.
    void Keep(const QString &artist, const QString &title, const QString &station = QStringLiteral("Radio"),
              const QString &album = QString(), double seconds = 0.2) {
        const QString base = QStringLiteral("2403050708%1").arg(++kept_, 2, 10, QLatin1Char('0'));
        WriteFile(recording() + QLatin1Char('/') + base + QStringLiteral(".wav"),
                  MakeWav(seconds, {station, artist, album, title}));
        WriteFile(recording() + QLatin1Char('/') + base + QStringLiteral(".jpg"), "jpeg");
        media.RecordedSongData.StationName = station;
        media.RecordedSongData.Artist = artist;
        media.RecordedSongData.Song = title;
        media.RecordedSongData.Album = album;
        media.RecordedSongData.TempFileName = base;
        media.WaitingSongData = media.RecordedSongData;
    }

    // Records a tone through the recorder's own WAV writer and closes the song as kept.
    void Record(const QString &artist, const QString &title, const QString &station, const QString &album,
                double seconds) {
        media.RecordedSongData = {};
        media.RecordedSongData.StationName = station;
        media.RecordedSongData.Artist = artist;
        media.RecordedSongData.Song = title;
        media.RecordedSongData.Album = album;
        flags.CaptureToFile = true;
        flags.RecordNow = true;
        pause.EndOfSongDetection = 1; // songs end at media-data changes: nothing is trimmed
        engine::RecordingSettings recording;
        recording.IgnoreShortSongs = 0;
        engine::CaptureState capture;
        engine::DeferredErrorState errors;
        NoWavEvents events;
        engine::WavFile wav(capture, pause, recording, flags, media, errors, events);
        ASSERT_TRUE(wav.OpenWavFile());
        engine::AudioBuffer b;
        const int frames = capture.bufferFrames();
        b.resizeFrames(frames);
        b.header.lpData = b.samples.data();
        b.header.dwBufferLength = std::uint32_t(frames * 4);
        b.header.dwBytesRecorded = std::uint32_t(frames * 4);
        long frame = 0;
        for (int n = 0; n < int(seconds * 20); ++n) {
            for (int i = 0; i < frames; ++i, ++frame) {
                const auto v = std::int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(frame) / 44100));
                b.setFrame(i, v, v);
            }
            ASSERT_EQ(wav.WriteAudio(b), engine::WavFile::WriteResult::Written);
        }
        wav.CloseWavFile();
        ASSERT_EQ(events.encodeTimerStarts, 1);
        ASSERT_EQ(errors.DeferredError, 0);
    }

    static QStringList Files(const QString &folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The day's log lines (the encoder log is not among them).
    QStringList LogLines() const {
        QStringList lines;
        for (const QString &f : QDir(logFolder()).entryList({QStringLiteral("2*.log")}, QDir::Files))
            lines += ReadText(logFolder() + QLatin1Char('/') + f)
                         .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (QString &l : lines) l = l.section(QLatin1Char('\t'), 1); // without the time
        return lines;
    }

    // Runs the events until the job's end has been reported; returns whether it succeeded.
    bool WaitForEnd(const engine::EncodeResult &r, int ms = 60000) {
        EXPECT_NE(r.job, 0);
        QElapsedTimer t;
        t.start();
        while (!ended_.count(r.job) && t.elapsed() < ms) {
            proc::WaitFor(r.job, 20);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_TRUE(ended_.count(r.job)) << "job did not end";
        return ended_.count(r.job) && ended_[r.job];
    }

    QTemporaryDir dir;
    engine::MediaData media;
    engine::RecordingFlags flags;
    engine::PauseSettings pause;
    RecordingHost host;
    engine::Transfer transfer;

private:
    int kept_ = 0;
    std::map<proc::JobId, bool> ended_; // job -> succeeded
};

} // namespace enctest
