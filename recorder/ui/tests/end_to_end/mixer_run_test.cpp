// The real recorder applies the mixer settings stored for no source: the file device at half
// volume records every song at half the level, a sound-server source takes its stored volume
// while the recorder runs, and at exit both are back where they were.
#include "recorder/ui/tests/end_to_end/recorder_run.h"
#include "tests/support/private_sound_server.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>

namespace {

using namespace recorder_run;

const QString kMonitor = QStringLiteral("testsink.monitor");

// The largest absolute sample in the data chunk of a 16-bit PCM WAV; -1 when unreadable.
int PeakOf(const QString &wav) {
    QFile f(wav);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const auto size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (id == "data") {
            int peak = 0;
            const qsizetype end = qMin(bytes.size(), at + 8 + qsizetype(size));
            for (qsizetype i = at + 8; i + 1 < end; i += 2)
                peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(bytes.constData() + i))));
            return peak;
        }
        at += 8 + qsizetype(size) + (size & 1);
    }
    return -1;
}

class MixerRun : public RecorderRun {};

TEST_F(MixerRun, StoredHalfVolumeRecordsAtHalfTheLevelAndTheMixersAreBackAtExit) {
    testing_support::PrivateSoundServer server;
    if (!server.Start()) GTEST_SKIP() << "no private sound server: " << server.Why().toStdString();
    ASSERT_TRUE(WriteSongsWav(path(QStringLiteral("songs.wav")), 32767));
    const QString ini = path(QStringLiteral("config/Sonvale/Sonvale.ini"));
    // Devices: the file (mixer 0), the null output's monitor (mixer 1), the demo programme.
    const struct {
        const char *section, *key, *value;
    } keys[] = {
        {"Options", "Encoder", "0"},   {"Mixer", "AutoUpdate", "1"},  {"Mixer", "InputDevice", "0"},
        {"Mixer", "C000000", "32768"}, {"Mixer", "C010000", "20000"},
    };
    for (const auto &k : keys)
        ASSERT_TRUE(
            ini::WriteString(ini, QLatin1String(k.section), QLatin1String(k.key), QLatin1String(k.value)));
    const QList<int> before = server.SourceVolumes(kMonitor);
    ASSERT_EQ(before, (QList<int>{65536, 65536}));

    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(server.Address()));
    QProcess recorder;
    Start(recorder, env);
    ASSERT_TRUE(recorder.waitForStarted(10000));
    int lowest = 65536;
    QElapsedTimer clock;
    clock.start();
    while (recorder.state() == QProcess::Running && clock.elapsed() < 150000) {
        const QList<int> now = server.SourceVolumes(kMonitor);
        if (!now.isEmpty()) lowest = qMin(lowest, now[0]);
        recorder.waitForFinished(500);
    }
    ASSERT_TRUE(WaitForEnd(recorder)) << "the recorder did not quit by itself";
    EXPECT_EQ(recorder.exitCode(), 0);

    EXPECT_EQ(lowest, 20000);
    EXPECT_EQ(server.SourceVolumes(kMonitor), before);
    EXPECT_EQ(server.SinkVolumes(QStringLiteral("testsink")), (QList<int>{65536, 65536}));

    const QDir music(path(QStringLiteral("music")));
    const QStringList songs = music.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    ASSERT_EQ(songs.size(), qsizetype(kSongs.size())) << songs.join(u' ').toStdString();
    for (const QString &song : songs) {
        SCOPED_TRACE(song.toStdString());
        const int peak = PeakOf(music.filePath(song));
        ASSERT_GT(peak, 0);
        EXPECT_NEAR(20 * std::log10(peak / 32767.0), 20 * std::log10(0.5), 0.5);
    }
}

} // namespace
