#pragma once
// An audio ring whose slots carry their capture sequence number in every sample, a ring
// writer over a temporary recording folder, and readers that list the slots of each song.
#include "platform/riff/wav_reader.h"
#include "recorder/engine/audio_writer.h"
#include "recorder/engine/tests/wav/wav_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace ringtest {

inline constexpr int kFrames = 4; // small slots keep the files small; the rules count slots

class RingFixture : public ::testing::Test {
protected:
    explicit RingFixture(int slots = 400)
        : clock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), scoped(clock) {
        fw::app().Paths[fw::TempPath] = temp.path();
        fw::app().Paths[fw::LogFilePath] = temp.path();
        QDir().mkpath(engine::RecordingFolder());
        capture.BufferLastFrame = kFrames - 1;
        makeRing(slots);
        pause.EndOfSongDetection = 1;
        flags.CaptureToFile = true;
        flags.RecordNow = true;
        settings.IgnoreShortSongs = 0;
        wavPtr = &wav;
    }

    void makeRing(int slots) {
        capture.AudioRing.assign(std::size_t(slots), wavtest::Buffer(0, 0, kFrames));
        for (auto &b : capture.AudioRing) {
            b.header.lpData = b.samples.data();
            b.header.dwBytesRecorded = 0; // never filled yet
        }
        capture.LevelRing.assign(std::size_t(slots), 0);
        capture.AudioWriteIndex = capture.AudioReadIndex = 0;
        writer.RingReset();
    }

    // Appends one slot as pause detection does: its level, then its audio.
    void captureSlot(std::int32_t level) {
        const int n = int(capture.AudioRing.size());
        engine::AudioBuffer &b = capture.AudioRing[std::size_t(capture.AudioWriteIndex)];
        const auto id = std::int16_t(captured);
        for (int f = 0; f < kFrames; ++f) b.setFrame(f, id, id);
        b.header.dwBytesRecorded = kFrames * 4;
        capture.LevelRing[std::size_t(capture.AudioWriteIndex)] = level;
        capture.AudioWriteIndex = (capture.AudioWriteIndex + 1) % n;
        ++capture.AudioAppends;
        ++captured;
        writer.Observe();            // the supervisor's writer runs far more often than once a lap
        if (keepUp) writer.KeepUp(); // as after every buffer the capture hands over
    }
    void captureSlots(int count, const std::function<std::int32_t(std::int64_t)> &levelOf) {
        for (int k = 0; k < count; ++k) captureSlot(levelOf(captured));
    }

    // The closed songs in order, each as the capture numbers of its slots.
    std::vector<std::vector<int>> songs() const {
        std::vector<std::vector<int>> out;
        QStringList names = QDir(engine::RecordingFolder()).entryList({QStringLiteral("*.wav")}, QDir::Files);
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const QString &name : names) {
            const QString path = engine::RecordingFolder() + QLatin1Char('/') + name;
            if (path == wav.TempWavFile) continue; // still being written
            out.push_back(slotIds(riff::ReadWavData(path)));
        }
        return out;
    }
    // The slots written so far into the file still open.
    std::vector<int> openSong() const {
        QFile f(wav.TempWavFile);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return slotIds(f.readAll().mid(44));
    }
    static std::vector<int> slotIds(const QByteArray &data) {
        std::vector<int> ids;
        for (qsizetype at = 0; at + kFrames * 4 <= data.size(); at += kFrames * 4)
            ids.push_back(qFromLittleEndian<std::int16_t>(data.constData() + at));
        return ids;
    }
    static std::vector<int> range(int first, int last) {
        std::vector<int> v;
        for (int k = first; k <= last; ++k) v.push_back(k);
        return v;
    }
    QString log() const {
        QString all;
        for (const QString &f : QDir(temp.path()).entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile file(temp.path() + QLatin1Char('/') + f);
            if (file.open(QIODevice::ReadOnly)) all += QString::fromUtf8(file.readAll());
        }
        return all;
    }

    QTemporaryDir temp;
    base::FakeClock clock;
    base::ScopedClock scoped;
    engine::CaptureState capture;
    engine::PauseSettings pause;
    engine::CutSettings cut;
    engine::RecordingSettings settings;
    engine::RecordingFlags flags;
    engine::MediaData media;
    engine::DeferredErrorState errors;
    engine::WavFile *wavPtr = nullptr;
    wavtest::RecordingEvents events{wavPtr};
    engine::WavFile wav{capture, pause, settings, flags, media, errors, events};
    engine::AudioWriter writer{capture, pause, cut, flags, wav};
    std::int64_t captured = 0;
    bool keepUp = false;
};

} // namespace ringtest
