// The real recorder, an hour in real time on the file capture device with a busy loop on every
// core: every song it keeps is the programme's own, sample for sample, and none is missing.
// Too long for the test suite; run by bench/recorder/soak.sh.
#include "platform/riff/wav_reader.h"
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QCoreApplication>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace e2e;

// One busy child process per core, stopped by its pid when the run ends.
class BusyCores {
public:
    BusyCores() {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned k = 0; k < n; ++k) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long spins = 0;
                for (;;) spins = spins + 1;
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyCores() {
        for (const pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::size_t count() const { return pids_.size(); }

private:
    std::vector<pid_t> pids_;
};

int Minutes() {
    // "--minutes=N" on the command line; an hour by default.
    for (const QString &a : QCoreApplication::arguments())
        if (a.startsWith(QStringLiteral("--minutes="))) return a.mid(10).toInt();
    return 60;
}

TEST(LongRecording, AnHourWithEveryCoreBusyKeepsEverySongExactly) {
    const int minutes = Minutes();
    ASSERT_GT(minutes, 0);
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({{"Options", "UseMusicSubfolder", QStringLiteral("0")},
                          {"Options", "Encoder", QStringLiteral("0")},
                          {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                          {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});

    // Songs of 100 to 190 s with 3 s pauses, the last ending a little before the recording time.
    std::vector<double> lengths;
    std::vector<double> ends;
    double t = 3;
    for (int k = 0;; ++k) {
        const double len = minutes >= 10 ? 100 + (k * 37) % 91 : 20 + (k * 7) % 21;
        if (t + len + 3 > minutes * 60.0 - 10) break;
        lengths.push_back(len);
        t += len;
        ends.push_back(t);
        t += 3;
    }
    ASSERT_GE(lengths.size(), 2u);
    std::vector<Stretch> programme{{3, 0}};
    for (std::size_t k = 0; k < lengths.size(); ++k)
        programme.insert(programme.end(), {{lengths[k], 330 + 70 * double(k)}, {3, 0}});
    programme.push_back({minutes * 60.0 - t + 60, 0});
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    ASSERT_TRUE(WriteWav(wav, programme));
    const QByteArray pcm = riff::ReadWavData(wav);

    QString log;
    {
        BusyCores busy;
        std::printf("%zu busy loops; recording %d minutes of %zu songs\n", busy.count(), minutes,
                    lengths.size());
        std::fflush(stdout);
        QProcess recorder;
        StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), folders.environment(wav), folders,
                      {QStringLiteral("-auto"), QStringLiteral("-time"), QString::number(minutes),
                       QStringLiteral("-quit"), QStringLiteral("-dontask")});
        ASSERT_TRUE(recorder.waitForStarted(10000));
        ASSERT_TRUE(WaitForQuit(recorder, (minutes * 60 + 600) * 1000)) << "the recorder did not quit by itself";
        log = folders.logText();
    }

    const QStringList songs =
        QDir(folders.path(QStringLiteral("music"))).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    ASSERT_EQ(songs.size(), qsizetype(lengths.size())) << songs.join(u' ').toStdString() << log.toStdString();
    qsizetype last = -1;
    for (const QString &name : songs) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray song = riff::ReadWavData(folders.path(QStringLiteral("music/")) + name);
        ASSERT_GE(song.size(), 8820);
        const qsizetype at = pcm.indexOf(song.left(8820), last + 1);
        ASSERT_GE(at, 0) << "the song's beginning is not in the programme after the song before";
        EXPECT_TRUE(pcm.mid(at, song.size()) == song) << "the song differs from the programme";
        // Which song of the programme it is: the one whose tone it starts in or just before.
        const double start = double(at) / (kRate * 4);
        std::size_t k = 0;
        while (k + 1 < ends.size() && ends[k] < start + 1) ++k;
        EXPECT_NEAR(double(song.size()) / (kRate * 4), lengths[k], 0.5) << "song " << k + 1;
        last = at;
    }
    for (const char *lost : {"sound lost", "were overwritten", "may be lost"})
        EXPECT_FALSE(log.contains(QLatin1String(lost))) << lost << "\n" << log.toStdString();
}

} // namespace
