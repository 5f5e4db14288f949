#pragma once
// The real recorder run as a user runs it, in a temporary home with a first-run INI, on the
// file capture device playing a WAV of songs separated by digital silence.
#include "platform/ini/ini.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace recorder_run {

constexpr int kRate = 44100;
constexpr double kGap = 3.0; // digital silence before, between and after the songs
// "-time 1" stops at the end of the song that plays when the minute is over: the last
// song is long enough to hold that moment, wherever recording began.
const std::vector<double> kSongs = {8, 6, 10, 7, 9, 20};

inline void Append(QByteArray &pcm, double seconds, double hz, double amplitude = 12000) {
    const int frames = int(seconds * kRate);
    for (int i = 0; i < frames; ++i) {
        const auto v =
            std::int16_t(hz == 0 ? 0 : std::lround(amplitude * std::sin(2 * M_PI * hz * i / kRate)));
        const std::int16_t frame[2] = {qToLittleEndian(v), qToLittleEndian(v)};
        pcm.append(reinterpret_cast<const char *>(frame), sizeof frame);
    }
}

// 16-bit stereo PCM at 44.1 kHz: the gaps and the tones of the songs.
inline bool WriteSongsWav(const QString &path, double amplitude = 12000) {
    QByteArray pcm;
    Append(pcm, kGap, 0);
    for (std::size_t k = 0; k < kSongs.size(); ++k) {
        Append(pcm, kSongs[k], 330 + 110 * double(k), amplitude);
        Append(pcm, kGap, 0);
    }
    QByteArray header;
    const auto u32 = [&](std::uint32_t v) {
        v = qToLittleEndian(v);
        header.append(reinterpret_cast<const char *>(&v), 4);
    };
    const auto u16 = [&](std::uint16_t v) {
        v = qToLittleEndian(v);
        header.append(reinterpret_cast<const char *>(&v), 2);
    };
    header.append("RIFF");
    u32(std::uint32_t(36 + pcm.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    header.append("data");
    u32(std::uint32_t(pcm.size()));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(header) == header.size() && f.write(pcm) == pcm.size();
}

inline double DurationOf(const QString &file) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    if (!p.waitForFinished(30000)) return -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble();
}

class RecorderRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char *sub : {"home", "config/Sonvale", "data", "cache", "runtime", "music", "temp", "log"})
            ASSERT_TRUE(QDir().mkpath(path(QLatin1String(sub))));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(WriteSongsWav(path(QStringLiteral("songs.wav"))));
        writeUserIni();
    }

    QString path(const QString &sub) const { return root.path() + u'/' + sub; }

    // A user's session of its own, the file device playing songs.wav.
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SONVALE_CAPTURE_FILE"), path(QStringLiteral("songs.wav")));
        return env;
    }
    // Starts a timed recording of one minute that quits by itself and asks nothing.
    void Start(QProcess &recorder, const QProcessEnvironment &env) {
        recorder.setProcessEnvironment(env);
        recorder.setWorkingDirectory(path(QStringLiteral("home")));
        recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        recorder.start(QStringLiteral(SONVALE_RECORDER),
                       {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("1"),
                        QStringLiteral("-quit"), QStringLiteral("-dontask")});
    }
    // True when the recorder ended by itself (or already had); otherwise it is killed.
    static bool WaitForEnd(QProcess &recorder) {
        if (recorder.state() == QProcess::NotRunning || recorder.waitForFinished(150000)) return true;
        recorder.kill();
        recorder.waitForFinished(5000);
        return false;
    }

    // The first-run copy of the shipped INI with folders inside the test folder, MP3 output,
    // no first-run help and pause recognition fit for the tones.
    void writeUserIni() {
        const QString ini = path(QStringLiteral("config/Sonvale/Sonvale.ini"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/Sonvale.ini"), ini));
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const struct {
            const char *section, *key;
            QString value;
        } keys[] = {
            {"General", "Language", QStringLiteral("english")},
            {"General", "LogToFile", QStringLiteral("1")},
            {"Options", "TempPath", path(QStringLiteral("temp"))},
            {"Options", "MusicPath", path(QStringLiteral("music"))},
            {"Options", "LogFilePath", path(QStringLiteral("log"))},
            {"Options", "NoStartupInfo", QStringLiteral("1")},
            {"Options", "Encoder", QStringLiteral("1")},
            {"Options", "UseMusicSubfolder", QStringLiteral("0")},
            {"DoNotChange", "EncodeDelay", QStringLiteral("1000")},
            // Half a second of silence ends a song; songs of 3 s and more are kept.
            {"NoStationData", "LengthOfPause", QStringLiteral("500")},
            {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")},
        };
        for (const auto &k : keys)
            ASSERT_TRUE(ini::WriteString(ini, QLatin1String(k.section), QLatin1String(k.key), k.value));
    }

    QTemporaryDir root;
};

} // namespace recorder_run
