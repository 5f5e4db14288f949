#pragma once
// What the end-to-end runs of the real recorder share: a WAV of tones separated by digital
// silence, a temporary HOME/XDG tree with a first-run user INI, and the recorder's process.
#include "platform/ini/ini.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace e2e {

constexpr int kRate = 44100;

inline void Append(QByteArray &pcm, double seconds, double hz, double amplitude = 12000) {
    const int frames = int(seconds * kRate);
    for (int i = 0; i < frames; ++i) {
        const auto v = std::int16_t(hz == 0 ? 0 : amplitude * std::sin(2 * M_PI * hz * i / kRate));
        const std::int16_t frame[2] = {qToLittleEndian(v), qToLittleEndian(v)};
        pcm.append(reinterpret_cast<const char *>(frame), sizeof frame);
    }
}

// A stretch of the programme: a tone (a song) or digital silence (hz 0).
struct Stretch {
    double seconds;
    double hz;
    double amplitude = 12000; // of the tone; 32767 is full scale
};

// Gap, song, gap, song, ..., gap: each song a tone of its own.
inline std::vector<Stretch> Programme(const std::vector<double> &songs, double gap) {
    std::vector<Stretch> p{{gap, 0}};
    for (std::size_t k = 0; k < songs.size(); ++k)
        p.insert(p.end(), {{songs[k], 330 + 110 * double(k)}, {gap, 0}});
    return p;
}

// The programme's audio; with noise, a faint hiss (at most that many steps either way, far
// below any silence threshold) on every sample, so that no stretch of it repeats.
inline QByteArray ProgrammePcm(const std::vector<Stretch> &programme, int noise = 0) {
    QByteArray pcm;
    for (const Stretch &s : programme) Append(pcm, s.seconds, s.hz, s.amplitude);
    if (noise <= 0) return pcm;
    std::uint32_t state = 12345;
    auto *samples = reinterpret_cast<std::int16_t *>(pcm.data());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i) {
        state = state * 1103515245u + 12345u;
        const int v =
            qFromLittleEndian(samples[i]) + int((state >> 16) % std::uint32_t(2 * noise + 1)) - noise;
        samples[i] = qToLittleEndian(std::int16_t(std::clamp(v, -32768, 32767)));
    }
    return pcm;
}

// 16-bit stereo PCM at 44.1 kHz.
inline bool WriteWav(const QString &path, const std::vector<Stretch> &programme, int noise = 0) {
    const QByteArray pcm = ProgrammePcm(programme, noise);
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

inline bool WriteSongsWav(const QString &path, const std::vector<double> &songs, double gap) {
    return WriteWav(path, Programme(songs, gap));
}

inline double DurationOf(const QString &file) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    if (!p.waitForFinished(30000)) return -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble();
}

// Replaces a fixture file in one step, as a page or desktop changing under the recorder would.
inline void WriteAtomically(const QString &path, const QByteArray &bytes) {
    const QString next = path + QStringLiteral(".new");
    QFile f(next);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ASSERT_EQ(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()), 0);
}

// One tag of a song file, as ffprobe reads it.
inline QString Tag(const QString &file, const char *name) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("format_tags=") + QLatin1String(name), QStringLiteral("-of"),
             QStringLiteral("csv=p=0"), file});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The sound of a file: how long it holds a tone and the tones of its half seconds of sound
// (from the rate of zero crossings; digital silence is left out).
struct Sound {
    double toneSeconds = 0;
    double lowest = 1e9, highest = 0;
};

// A song file's audio as ffmpeg decodes it: 16-bit mono samples at its own rate.
inline QByteArray DecodedMono(const QString &file) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
             file, QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("s16le"),
             QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    return p.readAllStandardOutput();
}

inline Sound SoundOf(const QString &file) {
    const QByteArray pcm = DecodedMono(file);
    const auto *s = reinterpret_cast<const std::int16_t *>(pcm.constData());
    const qsizetype n = pcm.size() / 2;
    Sound out;
    const qsizetype window = kRate / 2;
    for (qsizetype start = 0; start + window <= n; start += window) {
        int sounding = 0, crossings = 0;
        for (qsizetype i = start; i < start + window; ++i) {
            if (s[i] != 0) ++sounding;
            if (i > start && ((s[i - 1] < 0) != (s[i] < 0))) ++crossings;
        }
        out.toneSeconds += double(sounding) / kRate;
        if (sounding < window * 9 / 10) continue; // a window at the edge of the tone
        const double hz = crossings / 2.0 / (double(window) / kRate);
        out.lowest = std::min(out.lowest, hz);
        out.highest = std::max(out.highest, hz);
    }
    return out;
}

struct IniKey {
    const char *section, *key;
    QString value;
};

// A temporary tree for one run: home, config, data, cache, runtime, music, temp and log.
class RunFolders {
public:
    RunFolders() {
        for (const char *sub : {"home", "config/Sonvale", "data", "cache", "runtime", "music", "temp", "log"})
            QDir().mkpath(path(QLatin1String(sub)));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool valid() const { return root_.isValid(); }
    QString path(const QString &sub) const { return root_.path() + u'/' + sub; }
    QString userIni() const { return path(QStringLiteral("config/Sonvale/Sonvale.ini")); }

    // The first-run copy of the shipped INI with folders inside the test folder, MP3 output and
    // no first-run help, then the given keys.
    void writeUserIni(const std::vector<IniKey> &extra) const {
        const QString ini = userIni();
        QFile::remove(ini);
        ASSERT_TRUE(QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/Sonvale.ini"), ini));
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        std::vector<IniKey> keys = {
            {"General", "Language", QStringLiteral("english")},
            {"General", "LogToFile", QStringLiteral("1")},
            {"Options", "TempPath", path(QStringLiteral("temp"))},
            {"Options", "MusicPath", path(QStringLiteral("music"))},
            {"Options", "LogFilePath", path(QStringLiteral("log"))},
            {"Options", "NoStartupInfo", QStringLiteral("1")},
            {"Options", "Encoder", QStringLiteral("1")},
            {"DoNotChange", "EncodeDelay", QStringLiteral("1000")},
        };
        keys.insert(keys.end(), extra.begin(), extra.end());
        for (const IniKey &k : keys) setIni(k.section, k.key, k.value);
    }
    void setIni(const char *section, const char *key, const QString &value) const {
        ASSERT_TRUE(ini::WriteString(userIni(), QLatin1String(section), QLatin1String(key), value));
    }

    // The environment of a user session in this tree, offscreen, capturing from wav.
    QProcessEnvironment environment(const QString &wav) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SONVALE_CAPTURE_FILE"), wav);
        env.remove(QStringLiteral("SONVALE_DESKTOP"));
        return env;
    }

    // The daily logs (yyyymmdd.log; two when the run passed midnight), not the encoders' log.
    QString logText() const {
        QString text;
        const QDir logFolder(path(QStringLiteral("log")));
        for (const QString &name :
             logFolder.entryList({QStringLiteral("????????.log")}, QDir::Files, QDir::Name)) {
            QFile log(logFolder.filePath(name));
            if (log.open(QIODevice::ReadOnly)) text += QString::fromUtf8(log.readAll());
        }
        return text;
    }

private:
    QTemporaryDir root_;
};

// Starts the recorder as a user would, in the home folder of the tree.
inline void StartRecorder(QProcess &recorder, const QString &program, const QProcessEnvironment &env,
                          const RunFolders &folders, const QStringList &args) {
    recorder.setProcessEnvironment(env);
    recorder.setWorkingDirectory(folders.path(QStringLiteral("home")));
    recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recorder.start(program, args);
}

// Where the file device is in the programme, in seconds of the WAV: the read position of the
// recorder's open capture file (-1 while it has none open). The device reads each stretch
// when it is due, so this is the programme the recorder hears, however late it is.
inline double ProgrammeSeconds(qint64 pid, const QString &wav) {
    const QString file = QFileInfo(wav).canonicalFilePath();
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    double seconds = -1;
    const QDir fds(proc + QStringLiteral("fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() != file) continue;
        QFile info(proc + QStringLiteral("fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("pos:"))
                seconds = std::max(seconds, double(line.mid(4).trimmed().toLongLong() - 44) / (kRate * 4));
    }
    return seconds;
}

// Waits until the file device has played the programme up to seconds; false when the
// recorder ended first.
inline bool WaitForProgramme(QProcess &recorder, const QString &wav, double seconds) {
    while (recorder.state() == QProcess::Running) {
        if (ProgrammeSeconds(recorder.processId(), wav) >= seconds) return true;
        recorder.waitForFinished(20);
    }
    return false;
}

// Waits for the recorder to quit by itself; kills it (and fails) when it does not in time.
inline bool WaitForQuit(QProcess &recorder, int ms) {
    const bool ended = recorder.waitForFinished(ms);
    if (!ended) {
        recorder.kill();
        recorder.waitForFinished(5000);
    }
    return ended;
}

// The tests' station: a page of the fixture desktop whose title names it and whose elements
// "artist" and "title" name the song.
inline const QByteArray kRadioEinsStation = R"([- Radio Eins]
Name=Radio Eins
Window&Doc=SonvaleTestBrowser;* - Radio Eins;Radio Eins*;http://radio.test/*
Station=-1;;^(.*?) *\|
Artist=-4;artist
Title=-4;title
)";

// Every WAV under folder and its subfolders, sorted.
inline QStringList WavsUnder(const QString &folder) {
    QStringList out;
    QDirIterator it(folder, {QStringLiteral("*.wav")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    out.sort();
    return out;
}

// Every MP3 under folder and its subfolders, as "subfolder/name", sorted.
inline QStringList Mp3sUnder(const QString &folder) {
    QStringList out;
    QDirIterator it(folder, {QStringLiteral("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace e2e
