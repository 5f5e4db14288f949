// Encoders that hang never hold the real recorder: with a stand-in MP3 encoder on the PATH that
// never ends, a timed run that is to quit ends within its time plus the wait it allows its
// encoders, every song's WAV stays, exact, for the offline encoder, an ERROR names each, no
// encoder lives on and the exit status says that songs failed to encode. In German the log
// says so in German.
#include "platform/riff/wav_reader.h"
#include "recorder/engine/encoder_watch.h"
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <ostream>

namespace {

using namespace e2e;

struct HangingEncoder {
    const char *name;
    // After the stand-in has noted its process id: what it does with the song's output file
    // (its last argument, "$last").
    const char *body;
    // The stop reasons its jobs may end with.
    std::vector<const char *> reasons;
    const char *language = "english";
    // The line that starts the wait, up to the first running job.
    const char *waiting = "\tINFO\tThe recording has ended: waiting up to 60 s for the encoders still running (MP3 ";
};

const HangingEncoder kEncoders[] = {
    // Makes no progress at all: stopped for that, or by the end of the wait.
    {"Sleeps",
     "exec sleep 1000\n",
     {"\tno progress for 60 s: stopped\tkept ",
      "\tstill running 60 s after the recording ended: stopped\tkept "}},
    // Gets on a little, for ever: only the end of the wait stops it.
    {"WritesForEver",
     "while :; do printf x >>\"$last\"; sleep 0.2; done\n",
     {"\tstill running 60 s after the recording ended: stopped\tkept "}},
    {"WritesForEverInGerman",
     "while :; do printf x >>\"$last\"; sleep 0.2; done\n",
     {"\t60 s nach dem Ende der Aufnahme noch aktiv: angehalten\tbehalten: "},
     "deutsch",
     "\tINFO\tDie Aufnahme ist beendet: bis zu 60 s wird auf die noch laufenden Kodierer gewartet (MP3 "},
};

void PrintTo(const HangingEncoder &e, std::ostream *os) {
    *os << e.name;
}

class EncoderHang : public ::testing::TestWithParam<HangingEncoder> {};

INSTANTIATE_TEST_SUITE_P(Encoders, EncoderHang, ::testing::ValuesIn(kEncoders),
                         [](const auto &p) { return std::string(p.param.name); });

// The process has ended (an ended one not yet reaped by its new parent counts as ended).
bool Gone(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

QStringList PidsIn(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST_P(EncoderHang, ATimedRunEndsWithinItsTimeAndTheWaitAndKeepsEveryWav) {
    const HangingEncoder &encoder = GetParam();
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({{"General", "Language", QLatin1String(encoder.language)},
                          {"Options", "UseMusicSubfolder", QStringLiteral("0")},
                          {"Options", "DelTemp", QStringLiteral("1")},
                          {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                          {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
    const QString bin = folders.path(QStringLiteral("bin"));
    const QString pids = folders.path(QStringLiteral("encoder-pids"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile stand(bin + QStringLiteral("/lame"));
    ASSERT_TRUE(stand.open(QIODevice::WriteOnly));
    stand.write("#!/bin/sh\nfor a; do last=$a; done\necho $$ >>'" + QFile::encodeName(pids) + "'\n" +
                encoder.body);
    stand.close();
    stand.setPermissions(stand.permissions() | QFileDevice::ExeOwner);

    // Three songs; the quarter of a minute runs out in the third (wherever in the first pause
    // it began), the run stops after it.
    const std::vector<Stretch> programme = {{2, 0},   {4, 440},  {1.5, 0}, {4, 550},
                                            {1.5, 0}, {14, 660}, {3, 0}};
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    ASSERT_TRUE(WriteWav(wav, programme));
    QProcessEnvironment env = folders.environment(wav);
    env.insert(QStringLiteral("PATH"), bin + u':' + qEnvironmentVariable("PATH"));
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders,
                  {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.25"),
                   QStringLiteral("-quit"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));

    // The run's time is over when the last song has gone to its encoder.
    QElapsedTimer clock;
    clock.start();
    while (folders.logText().count(QStringLiteral("\tMP3 \t")) < 3 && recorder.state() == QProcess::Running &&
           clock.elapsed() < 120000)
        QThread::msleep(100);
    ASSERT_EQ(folders.logText().count(QStringLiteral("\tMP3 \t")), 3) << folders.logText().toStdString();
    const qint64 handedOver = clock.elapsed();
    const int limitMs = engine::kEncoderStallSeconds * 1000 + engine::kEncoderStopGraceMs;
    ASSERT_TRUE(WaitForQuit(recorder, limitMs + 60000)) << "the recorder did not end by itself\n"
                                                        << folders.logText().toStdString();
    const qint64 ended = clock.elapsed();
    // Within the wait and the grace a stopped encoder gets, and the moments of the shutdown.
    EXPECT_LE(ended - handedOver, limitMs + 5000) << folders.logText().toStdString();
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(recorder.exitCode(), 2) << "the status says that songs failed to encode";

    const QString log = folders.logText();
    EXPECT_TRUE(log.contains(QString::fromUtf8(encoder.waiting))) << log.toStdString();
    if (QLatin1String(encoder.language) != QLatin1String("english")) {
        for (const char *english : {"The recording has ended", "still running", "no progress", "\tkept ",
                                    "exit code", "ended by signal", "no output file", "deleted: "})
            EXPECT_FALSE(log.contains(QLatin1String(english))) << english << "\n" << log.toStdString();
    }
    EXPECT_TRUE(log.trimmed().endsWith(QStringLiteral("\tEND"))) << log.toStdString();

    // Every song's WAV stays, exact, and an ERROR names it with the reason its encoder stopped.
    const QString recording = folders.path(QStringLiteral("temp/sonvale"));
    const QStringList left = QDir(recording).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    ASSERT_EQ(left.size(), 3) << log.toStdString();
    const QByteArray source = riff::ReadWavData(wav);
    const double lengths[] = {4, 4, 14};
    for (int k = 0; k < 3; ++k) {
        const QString kept = recording + u'/' + left[k];
        SCOPED_TRACE(kept.toStdString());
        const QByteArray song = riff::ReadWavData(kept);
        ASSERT_GE(song.size(), 8820);
        const qsizetype at = source.indexOf(song.left(8820));
        ASSERT_GE(at, 0) << "the song's beginning is not in the programme";
        EXPECT_TRUE(source.mid(at, song.size()) == song) << "the kept WAV differs from the programme";
        EXPECT_NEAR(double(song.size()) / (kRate * 4), lengths[k], 0.5);
        bool named = false;
        for (const char *reason : encoder.reasons)
            named = named || log.contains(QLatin1String(reason) + kept);
        EXPECT_TRUE(named) << log.toStdString();
    }
    EXPECT_EQ(log.count(QStringLiteral("\tERROR\t")), 3) << log.toStdString();
    // What the stopped encoders wrote is gone.
    EXPECT_TRUE(QDir(folders.path(QStringLiteral("music"))).isEmpty())
        << QDir(folders.path(QStringLiteral("music"))).entryList().join(u' ').toStdString();

    // No encoder lives on after the recorder.
    const QStringList started = PidsIn(pids);
    EXPECT_EQ(started.size(), 3);
    for (const QString &pid : started) {
        QElapsedTimer wait;
        wait.start();
        bool gone = false;
        while (!(gone = Gone(pid_t(pid.toInt()))) && wait.elapsed() < 10000) QThread::msleep(50);
        EXPECT_TRUE(gone) << "encoder " << pid.toStdString() << " lives on";
    }
}

} // namespace
