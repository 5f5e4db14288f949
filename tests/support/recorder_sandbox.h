#pragma once
// The real recorder run as a user would run it, inside a temporary HOME/XDG tree: a WAV of
// tone songs for the file capture device, the first-run copy of the shipped INI with folders
// inside the tree, and what the run leaves (daily logs, songs). Header only; the test links
// platform_ini.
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

namespace testsupport {

// 16-bit stereo PCM at 44.1 kHz: digital silence of gap seconds before, between and after
// the songs, each song a tone of its own.
inline bool WriteToneSongsWav(const QString &path, double gap, const std::vector<double> &songs) {
    constexpr int kRate = 44100;
    QByteArray pcm;
    const auto append = [&](double seconds, double hz) {
        const int frames = int(seconds * kRate);
        for (int i = 0; i < frames; ++i) {
            const auto v = std::int16_t(hz == 0 ? 0 : 12000 * std::sin(2 * M_PI * hz * i / kRate));
            const std::int16_t frame[2] = {qToLittleEndian(v), qToLittleEndian(v)};
            pcm.append(reinterpret_cast<const char *>(frame), sizeof frame);
        }
    };
    append(gap, 0);
    for (std::size_t k = 0; k < songs.size(); ++k) {
        append(songs[k], 330 + 110 * double(k));
        append(gap, 0);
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

// A tag or the duration of an encoded file as ffprobe reads it; empty when it cannot.
inline QString Probe(const QString &file, const QString &entry) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"), entry,
             QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), file});
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

inline double DurationOf(const QString &file) {
    const QString d = Probe(file, QStringLiteral("format=duration"));
    return d.isEmpty() ? -1 : d.toDouble();
}

class RecorderSandbox {
public:
    struct Key {
        const char *section, *key;
        QString value;
    };

    // Makes the tree and writes the user INI: MP3 output, no first-run help, folders inside
    // the tree, and the given keys on top.
    bool prepare(const std::vector<Key> &keys) {
        if (!root.isValid()) return false;
        for (const char *sub : {"home", "config/Sonvale", "data", "cache", "runtime", "music", "temp", "log"})
            if (!QDir().mkpath(path(QLatin1String(sub)))) return false;
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString ini = path(QStringLiteral("config/Sonvale/Sonvale.ini"));
        if (!QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/Sonvale.ini"), ini)) return false;
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        std::vector<Key> all = {
            {"General", "Language", QStringLiteral("english")},
            {"General", "LogToFile", QStringLiteral("1")},
            {"Options", "TempPath", path(QStringLiteral("temp"))},
            {"Options", "MusicPath", path(QStringLiteral("music"))},
            {"Options", "LogFilePath", path(QStringLiteral("log"))},
            {"Options", "NoStartupInfo", QStringLiteral("1")},
            {"Options", "Encoder", QStringLiteral("1")},
            {"Options", "UseMusicSubfolder", QStringLiteral("0")},
            {"DoNotChange", "EncodeDelay", QStringLiteral("1000")},
        };
        all.insert(all.end(), keys.begin(), keys.end());
        for (const Key &k : all)
            if (!ini::WriteString(ini, QLatin1String(k.section), QLatin1String(k.key), k.value)) return false;
        return true;
    }

    QString path(const QString &sub) const { return root.path() + u'/' + sub; }

    // The environment of the recorder: the tree as its home and XDG folders, offscreen, the
    // WAV songs.wav of the tree on the file capture device.
    QProcessEnvironment
    environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const {
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SONVALE_CAPTURE_FILE"), path(QStringLiteral("songs.wav")));
        return env;
    }

    // The daily logs (yyyymmdd.log; two when the run passed midnight), not the encoders' log.
    QString dailyLogs() const {
        QString text;
        const QDir logFolder(path(QStringLiteral("log")));
        for (const QString &name :
             logFolder.entryList({QStringLiteral("????????.log")}, QDir::Files, QDir::Name)) {
            QFile log(logFolder.filePath(name));
            if (log.open(QIODevice::ReadOnly)) text += QString::fromUtf8(log.readAll());
        }
        return text;
    }

    QStringList songs(const QString &pattern = QStringLiteral("*.mp3")) const {
        return QDir(path(QStringLiteral("music"))).entryList({pattern}, QDir::Files, QDir::Name);
    }

    QTemporaryDir root;
};

} // namespace testsupport
