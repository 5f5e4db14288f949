// The real recorder when its process does not run as it should: stopped for a while in the
// middle of a song (up to a minute and a half, in every way of ending songs), it still keeps
// every song sample for sample; killed in the middle of a song, it leaves a WAV that plays,
// and its next start repairs that WAV's sizes and says so.
// Runs in real time on the file capture device, with WAV output.
#include "platform/riff/wav_reader.h"
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"
#include "tests/support/private_sound_server.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace {

using namespace e2e;
using namespace std::chrono_literals;

// A faint hiss on every sample: no stretch of a programme repeats, so each song's place in it
// is known.
constexpr int kStallNoise = 3;

class StalledAndKilled : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.valid());
        folders.writeUserIni({{"Options", "UseMusicSubfolder", QStringLiteral("0")},
                              {"Options", "Encoder", QStringLiteral("0")},
                              {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                              {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
    }
    QString path(const QString &sub) const { return folders.path(sub); }

    // The audio of the programme as the file device plays it.
    QByteArray source(const std::vector<Stretch> &programme) {
        const QString file = path(QStringLiteral("songs.wav"));
        EXPECT_TRUE(WriteWav(file, programme));
        return riff::ReadWavData(file);
    }
    void start(QProcess &recorder, const QString &wav, const QStringList &args) {
        StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), folders.environment(wav), folders, args);
        ASSERT_TRUE(recorder.waitForStarted(10000));
    }
    static void signal(QProcess &p, int sig) { ::kill(static_cast<pid_t>(p.processId()), sig); }

    // The song's audio is one stretch of the source, sample for sample: nothing lost, doubled
    // or changed. Returns its length in seconds.
    static double ExactStretch(const QByteArray &song, const QByteArray &source) {
        EXPECT_GE(song.size(), 8820);
        const qsizetype at = source.indexOf(song.left(8820));
        EXPECT_GE(at, 0) << "the song's beginning is not in the source";
        if (at < 0) return -1;
        EXPECT_TRUE(source.mid(at, song.size()) == song) << "the song differs from the source";
        return double(song.size()) / (kRate * 4);
    }

    QStringList wavs(const QString &sub) const {
        return QDir(path(sub)).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    }

    RunFolders folders;
};

TEST_F(StalledAndKilled, StoppedForFourSecondsInASongItKeepsEverySongExactly) {
    const std::vector<Stretch> programme = {{3, 0}, {10, 440}, {3, 0}, {8, 660}, {3, 0}};
    const QByteArray pcm = source(programme);
    QProcess recorder;
    start(recorder, path(QStringLiteral("songs.wav")),
          {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.3"), QStringLiteral("-quit"),
           QStringLiteral("-dontask")});
    std::this_thread::sleep_for(8s); // in the first song
    signal(recorder, SIGSTOP);
    std::this_thread::sleep_for(4s);
    signal(recorder, SIGCONT);
    ASSERT_TRUE(WaitForQuit(recorder, 120000)) << "the recorder did not quit by itself";

    const QString log = folders.logText();
    const QStringList songs = wavs(QStringLiteral("music"));
    ASSERT_EQ(songs.size(), 2) << songs.join(u' ').toStdString() << log.toStdString();
    const double lengths[] = {10, 8};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(songs[k].toStdString());
        const double seconds =
            ExactStretch(riff::ReadWavData(path(QStringLiteral("music/")) + songs[k]), pcm);
        EXPECT_NEAR(seconds, lengths[k], 0.5);
    }
    EXPECT_FALSE(log.contains(QStringLiteral("sound lost"))) << log.toStdString();
}

TEST_F(StalledAndKilled, KilledInASongItLeavesAPlayableWavThatTheNextStartRepairs) {
    const QByteArray pcm = source({{3, 0}, {20, 440}, {3, 0}});
    QProcess recorder;
    start(recorder, path(QStringLiteral("songs.wav")), {QStringLiteral("-auto"), QStringLiteral("-dontask")});
    // Some seconds into the song, as far as the recording has got (it may start late on a busy
    // machine).
    const auto recordedSeconds = [&] {
        const QStringList now = wavs(QStringLiteral("temp/sonvale"));
        if (now.isEmpty()) return 0.0;
        return double(QFileInfo(path(QStringLiteral("temp/sonvale/")) + now[0]).size() - 44) / (kRate * 4);
    };
    QElapsedTimer waited;
    waited.start();
    while (recordedSeconds() < 7 && waited.elapsed() < 120000 && recorder.state() == QProcess::Running)
        std::this_thread::sleep_for(50ms);
    ASSERT_GE(recordedSeconds(), 7) << "the song was not recorded" << folders.logText().toStdString();
    signal(recorder, SIGKILL);
    recorder.waitForFinished(10000);

    const QString folder = path(QStringLiteral("temp/sonvale/"));
    const QStringList left = wavs(QStringLiteral("temp/sonvale"));
    ASSERT_EQ(left.size(), 1) << folders.logText().toStdString();
    const QString file = folder + left[0];
    {
        // Playable as it is: the header tells all but the last second.
        const auto w = riff::ReadWav(file);
        ASSERT_TRUE(w);
        EXPECT_GE(double(w->dataSize) / (kRate * 4), QFileInfo(file).size() / double(kRate * 4) - 1.05);
        EXPECT_NEAR(DurationOf(file), double(w->dataSize) / (kRate * 4), 0.05);
    }

    // The next start, on a silent stream, ends by itself after a few seconds.
    ASSERT_TRUE(WriteWav(path(QStringLiteral("silence.wav")), {{8, 0}}));
    QProcess again;
    start(again, path(QStringLiteral("silence.wav")),
          {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.05"), QStringLiteral("-quit"),
           QStringLiteral("-dontask")});
    ASSERT_TRUE(WaitForQuit(again, 60000)) << "the second start did not quit by itself";

    const QString log = folders.logText();
    EXPECT_EQ(log.count(QStringLiteral("left unfinished, sizes repaired")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(file + QStringLiteral(": left unfinished, sizes repaired")))
        << log.toStdString();
    ASSERT_EQ(wavs(QStringLiteral("temp/sonvale")), left) << "the WAV stays for the offline encoder";
    const auto w = riff::ReadWav(file);
    ASSERT_TRUE(w);
    const qint64 size = QFileInfo(file).size();
    EXPECT_EQ(qint64(w->riffSize), size - 8);
    EXPECT_EQ(qint64(w->dataSize), size - 44);
    const double seconds = ExactStretch(riff::ReadWavData(file), pcm);
    EXPECT_GT(seconds, 3);
    EXPECT_NEAR(DurationOf(file), seconds, 0.05);
}

// ---------------------------------------------------------------------------------------------
// Held longer than the sound server keeps a stream's audio for its reader (about 24 s), the
// recorder loses what the server could not keep: the song goes on exactly after the gap, and
// the log says how much was lost. The programme as the server played it is what parecord,
// listening beside the recorder, recorded.

TEST(ServerStall, SoundTheServerCouldNotKeepIsReportedWithItsLength) {
    testing_support::PrivateSoundServer server;
    if (!server.Start()) GTEST_SKIP() << "no private sound server: " << server.Why().toStdString();
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({{"Options", "UseMusicSubfolder", QStringLiteral("0")},
                          {"Options", "Encoder", QStringLiteral("0")},
                          {"Options", "EncodeOffline", QStringLiteral("1")},
                          {"Mixer", "InputDevice", QStringLiteral("0")},
                          {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                          {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    ASSERT_TRUE(WriteWav(wav, {{2, 0}, {55, 440}, {4, 0}}, kStallNoise));
    QProcessEnvironment env = folders.environment(QString());
    env.remove(QStringLiteral("SONVALE_CAPTURE_FILE"));
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(server.Address()));
    const auto listeners = [&] {
        return server
            .Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")})
            .trimmed()
            .split(u'\n', Qt::SkipEmptyParts)
            .size();
    };
    const QString heard = folders.path(QStringLiteral("programme.wav"));
    QProcess parecord;
    parecord.setProcessEnvironment(env);
    parecord.start(QStringLiteral("parecord"),
                   {QStringLiteral("--device=testsink.monitor"), QStringLiteral("--file-format=wav"),
                    QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                    QStringLiteral("--format=s16le"), heard});
    ASSERT_TRUE(parecord.waitForStarted(5000));
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders,
                  {QStringLiteral("-auto"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    while (listeners() < 2 && waited.elapsed() < 60000 && recorder.state() == QProcess::Running)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(listeners(), 2) << "the recorder does not listen to the server"
                              << folders.logText().toStdString();
    std::this_thread::sleep_for(3s); // the silence before the song arms the recording
    QProcess player;
    player.setProcessEnvironment(env);
    player.start(QStringLiteral("paplay"), {QStringLiteral("--device=testsink"), wav});
    ASSERT_TRUE(player.waitForStarted(5000));
    std::this_thread::sleep_for(10s); // in the song
    ::kill(pid_t(recorder.processId()), SIGSTOP);
    std::this_thread::sleep_for(32s);
    ::kill(pid_t(recorder.processId()), SIGCONT);
    ASSERT_TRUE(player.waitForFinished(90000));
    std::this_thread::sleep_for(3s);
    ::kill(pid_t(recorder.processId()), SIGTERM);
    ASSERT_TRUE(WaitForQuit(recorder, 60000)) << "the recorder did not end on the signal";
    parecord.terminate();
    ASSERT_TRUE(parecord.waitForFinished(10000));
    const QString log = folders.logText();

    const QByteArray programme = riff::ReadWavData(heard);
    // The song as the recorder kept it, whole at its end (an encoder started at the end may
    // still be writing its copy).
    const QStringList songs =
        QDir(folders.path(QStringLiteral("temp/sonvale"))).entryList({QStringLiteral("*.wav")}, QDir::Files);
    ASSERT_EQ(songs.size(), 1) << songs.join(u' ').toStdString() << log.toStdString();
    const QByteArray song = riff::ReadWavData(folders.path(QStringLiteral("temp/sonvale/")) + songs[0]);
    ASSERT_GE(song.size(), 8820);
    // The song: one stretch of the programme up to the gap, then another to its end.
    const qsizetype from = programme.indexOf(song.left(8820));
    ASSERT_GE(from, 0) << "the song's beginning is not in the programme\n" << log.toStdString();
    qsizetype same = 0;
    while (same + 4 <= song.size() && from + same + 4 <= programme.size() &&
           std::memcmp(song.constData() + same, programme.constData() + from + same, 4) == 0)
        same += 4;
    ASSERT_LT(same, song.size()) << "nothing is missing from the song (" << song.size() / (kRate * 4.0)
                                 << " s)\n"
                                 << log.toStdString();
    const qsizetype after = programme.indexOf(song.mid(same, 8820), from + same);
    ASSERT_GT(after, from + same) << "the song after the gap is not in the programme\n" << log.toStdString();
    EXPECT_TRUE(programme.mid(after, song.size() - same) == song.mid(same))
        << "the song differs from the programme after the gap";
    const double missing = double(after - from - same) / (kRate * 4);
    const QRegularExpression report(QStringLiteral("ERROR\t[^\n]* \\((\\d+) ms of sound lost\\)"));
    const auto m = report.match(log);
    ASSERT_TRUE(m.hasMatch()) << "missing " << missing << " s\n" << log.toStdString();
    EXPECT_EQ(log.count(report), 1) << log.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble() / 1000, missing, 0.5) << log.toStdString();
}

// ---------------------------------------------------------------------------------------------
// Long stalls. The file device plays on while the process is stopped and hands everything
// over at once when it runs again (as a sound server's stream or the capture backlog does):
// far more than the audio ring holds. Three recorders run side by side on the same programme,
// songs ending at pauses, at media-data changes with the quietest point searched, and at
// changes with the stretch around them copied into both songs; each is stopped for 20, 40
// and 90 s, a few seconds into songs 1, 2 and 3.

constexpr double kStallLeadIn = 8, kStallGap = 4, kStallLastGap = 8;
const double kStallSongs[] = {32, 52, 102, 10}; // songs 1..4
const double kStalls[] = {20, 40, 90};          // 3 s into songs 1..3

double StallTone(int song) {
    return 330 + 110 * song;
}

std::vector<Stretch> StallProgramme() {
    std::vector<Stretch> p{{kStallLeadIn, StallTone(0)}};
    for (int k = 1; k <= 4; ++k) p.insert(p.end(), {{kStallGap, 0}, {kStallSongs[k - 1], StallTone(k)}});
    p.push_back({kStallLastGap, 0});
    return p;
}

// Where each stretch of the programme begins, in bytes of its audio (the last entry: the end).
std::vector<qsizetype> StretchStarts(const std::vector<Stretch> &programme) {
    std::vector<qsizetype> at{0};
    for (const Stretch &s : programme) at.push_back(at.back() + qsizetype(int(s.seconds * kRate)) * 4);
    return at;
}

QByteArray StallPage(int k) {
    return QStringLiteral(
               "<html><head><title>Radio Eins | Live</title></head><body>"
               "<span id=\"artist\">Artist %1</span><span id=\"title\">Title %1</span></body></html>")
        .arg(k)
        .toUtf8();
}

struct StallRun {
    StallRun(const char *n, int m, bool d) : name(n), mode(m), duplicate(d) {}
    const char *name;
    int mode;       // EndOfSongDetection: 0 pauses, 1 media data
    bool duplicate; // the stretch around a change goes into both songs
    RunFolders folders;
    ProgramFolder program;
    QProcess recorder;
    // What is still to be done, in programme seconds: page changes and stalls.
    struct Step {
        double at;
        int page;     // > 0: show this song's page
        double stall; // > 0: stop the process for so many seconds
    };
    std::vector<Step> steps;
    std::size_t next = 0;
    qint64 continueAtMs = -1;
    bool ended = false;
    QString timeline;
};

TEST(LongStalls, EverySongIsKeptExactlyWhateverEndsItAndNothingIsReportedLost) {
    const std::vector<Stretch> programme = StallProgramme();
    const std::vector<qsizetype> at = StretchStarts(programme);
    const auto seconds = [](qsizetype bytes) { return double(bytes) / (kRate * 4); };
    // Song k's tone is stretch 2k of the programme.
    const auto toneStart = [&](int k) { return at[std::size_t(2 * k)]; };
    const auto toneEnd = [&](int k) { return at[std::size_t(2 * k + 1)]; };
    const double end = seconds(at.back());

    StallRun runs[] = {{"pauses", 0, false},
                       {"media data, quietest point", 1, false},
                       {"media data, copied stretch", 1, true}};
    QByteArray source;
    QElapsedTimer clock;
    clock.start();
    for (StallRun &r : runs) {
        ASSERT_TRUE(r.folders.valid());
        const QString wav = r.folders.path(QStringLiteral("songs.wav"));
        ASSERT_TRUE(WriteWav(wav, programme, kStallNoise));
        source = riff::ReadWavData(wav);
        r.folders.writeUserIni(
            {{"Options", "UseMusicSubfolder", QStringLiteral("0")},
             {"Options", "Encoder", QStringLiteral("0")},
             {"Options", "EncodeOffline", QStringLiteral("1")},
             {"NoStationData", "LengthOfPause", QStringLiteral("500")},
             {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")},
             {"Radio Eins", "EndOfSongDetection", QStringLiteral("1")},
             {"Radio Eins", "DuplicatepartOfSong", r.duplicate ? QStringLiteral("1") : QStringLiteral("0")},
             {"Radio Eins", "IgnoreShortSongs", QStringLiteral("7")}});
        QProcessEnvironment env = r.folders.environment(wav);
        QString program = QStringLiteral(SONVALE_RECORDER);
        if (r.mode == 1) {
            ASSERT_TRUE(r.program.make(e2e::kRadioEinsStation));
            program = r.program.program();
            const QString desktop = r.folders.path(QStringLiteral("desktop"));
            ASSERT_TRUE(QDir().mkpath(desktop));
            WriteAtomically(desktop + QStringLiteral("/windows.ini"),
                            "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
                            "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                            "URL=http://radio.test/live\n");
            WriteAtomically(desktop + QStringLiteral("/station.html"), StallPage(0));
            env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);
            // Each page in the middle of the gap before its song; the last after song 4.
            for (int k = 1; k <= 5; ++k)
                r.steps.push_back({seconds(at[std::size_t(2 * k - 1)]) + kStallGap / 2, k, 0});
        }
        for (int k = 1; k <= 3; ++k) r.steps.push_back({seconds(toneStart(k)) + 3, 0, kStalls[k - 1]});
        std::sort(r.steps.begin(), r.steps.end(),
                  [](const StallRun::Step &a, const StallRun::Step &b) { return a.at < b.at; });
        StartRecorder(r.recorder, program, env, r.folders,
                      {QStringLiteral("-auto"), QStringLiteral("-dontask")});
        ASSERT_TRUE(r.recorder.waitForStarted(10000));
    }

    // Each recorder at its own moments of the programme it hears, however late it runs.
    const auto pidOf = [](StallRun &r) { return pid_t(r.recorder.processId()); };
    for (bool running = true; running;) {
        running = false;
        for (StallRun &r : runs) {
            if (r.ended) continue;
            if (r.recorder.state() != QProcess::Running) {
                r.ended = true;
                continue;
            }
            running = true;
            if (r.continueAtMs >= 0) {
                if (clock.elapsed() < r.continueAtMs) continue;
                ::kill(pidOf(r), SIGCONT);
                r.continueAtMs = -1;
                r.timeline += QStringLiteral("continued at %1 s\n").arg(clock.elapsed() / 1000.0);
            }
            const double heard =
                ProgrammeSeconds(r.recorder.processId(), r.folders.path(QStringLiteral("songs.wav")));
            if (r.next < r.steps.size() && heard >= r.steps[r.next].at) {
                const StallRun::Step step = r.steps[r.next++];
                if (step.page > 0) {
                    WriteAtomically(r.folders.path(QStringLiteral("desktop/station.html")),
                                    StallPage(step.page));
                    r.timeline +=
                        QStringLiteral("page %1 at %2 s\n").arg(step.page).arg(clock.elapsed() / 1000.0);
                } else {
                    ::kill(pidOf(r), SIGSTOP);
                    r.continueAtMs = clock.elapsed() + qint64(step.stall * 1000);
                    r.timeline += QStringLiteral("stopped at %1 s\n").arg(clock.elapsed() / 1000.0);
                }
            } else if (r.next == r.steps.size() && heard >= end - 0.5) {
                ::kill(pidOf(r), SIGTERM);
                r.ended = true;
                r.timeline += QStringLiteral("ended at %1 s\n").arg(clock.elapsed() / 1000.0);
            }
        }
        std::this_thread::sleep_for(20ms);
    }

    for (StallRun &r : runs) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(WaitForQuit(r.recorder, 60000)) << "the recorder did not end on the signal";
        const QString log = r.folders.logText() + r.timeline;
        // Each song file as the stretch of the programme it holds, by the song whose tone it holds.
        std::map<int, std::pair<qsizetype, qsizetype>> songs;
        // The songs as the recorder kept them (no encoder copies them meanwhile).
        const QDir music(r.folders.path(QStringLiteral("temp/sonvale")));
        for (const QString &name : music.entryList({QStringLiteral("*.wav")}, QDir::Files)) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray song = riff::ReadWavData(music.filePath(name));
            ASSERT_GE(song.size(), 8820);
            const qsizetype from = source.indexOf(song.left(8820));
            ASSERT_GE(from, 0) << "the song's beginning is not in the programme\n" << log.toStdString();
            ASSERT_TRUE(source.mid(from, song.size()) == song)
                << "the song differs from the programme (" << seconds(song.size()) << " s from "
                << seconds(from) << " s)\n"
                << log.toStdString();
            int k = 0;
            while (k <= 4 &&
                   !(from <= toneStart(k) + 4410 * 4 && from + song.size() >= toneEnd(k) - 4410 * 4))
                ++k;
            ASSERT_LE(k, 4) << "no whole song in " << seconds(from) << ".." << seconds(from + song.size())
                            << " s\n"
                            << log.toStdString();
            EXPECT_FALSE(songs.count(k)) << "song " << k << " twice";
            songs[k] = {from, from + song.size()};
        }
        std::vector<int> kept;
        for (const auto &[k, stretch] : songs) kept.push_back(k);
        ASSERT_EQ(kept, (std::vector<int>{1, 2, 3, 4})) << log.toStdString();
        for (int k = 1; k <= 4; ++k) {
            SCOPED_TRACE(k);
            const auto [from, to] = songs[k];
            // The whole tone, and of the songs around it only what the way of cutting gives.
            EXPECT_LE(from, toneStart(k)) << log.toStdString();
            EXPECT_GE(to, toneEnd(k)) << log.toStdString();
            const qsizetype reach = r.duplicate ? qsizetype(kRate * 4 * 5.5) : 0;
            EXPECT_GE(from, toneEnd(k - 1) - reach) << log.toStdString();
            EXPECT_LE(to, k < 4 ? toneStart(k + 1) + reach : at.back()) << log.toStdString();
            if (r.duplicate && k > 1) { // 119 buffers of 50 ms in both songs
                EXPECT_NEAR(seconds(songs[k - 1].second - from), 5.95, 0.06) << log.toStdString();
            }
        }
        for (const char *lost : {"overrun", "mark lost", "sound lost"})
            EXPECT_FALSE(log.contains(QLatin1String(lost))) << log.toStdString();
    }
}

} // namespace
