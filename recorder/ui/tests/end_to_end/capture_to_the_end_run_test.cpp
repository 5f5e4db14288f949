// The real recorder keeps what it captured: from its start, while its window is still being
// built; up to a signal that ends it in the middle of a song, across a sound server that goes away and comes back (a private pulseaudio, stopped
// and started again by the test), and up to a full disk (a small tmpfs of the test's own),
// after which it goes on recording once there is space again; and a timed run that was to
// quit ends by itself while space is low.
#include "platform/riff/info_tags.h"
#include "platform/riff/wav_reader.h"
#include "recorder/ui/tests/end_to_end/run_support.h"
#include "tests/support/private_sound_server.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <memory>

#include <csignal>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using namespace e2e;

constexpr std::int64_t kFrameBytes = 4;

// Noise that never falls silent for a buffer, different on both channels, the same every run.
QByteArray Noise(double seconds) {
    QByteArray pcm;
    std::uint32_t state = 12345;
    const auto next = [&] {
        state = state * 1103515245u + 12345u;
        return std::int16_t(int((state >> 16) & 0x3FFF) - 0x2000 + ((state & 0x10000) ? 1000 : -1000));
    };
    for (int i = 0; i < int(seconds * kRate); ++i) {
        const std::int16_t frame[2] = {qToLittleEndian(next()), qToLittleEndian(next())};
        pcm.append(reinterpret_cast<const char *>(frame), sizeof frame);
    }
    return pcm;
}

QByteArray Silence(double seconds) {
    return QByteArray(qsizetype(seconds * kRate) * kFrameBytes, '\0');
}

bool WritePcm(const QString &path, const QByteArray &pcm) {
    QByteArray h("RIFF....WAVEfmt \x10\0\0\0\x01\0\x02\0....\0\0\0\0\x04\0\x10\0data....", 44);
    qToLittleEndian(std::uint32_t(36 + pcm.size()), h.data() + 4);
    qToLittleEndian(std::uint32_t(kRate), h.data() + 24);
    qToLittleEndian(std::uint32_t(kRate * 4), h.data() + 28);
    qToLittleEndian(std::uint32_t(pcm.size()), h.data() + 40);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(h) == h.size() && f.write(pcm) == pcm.size();
}

QProcessEnvironment SessionOf(const RunFolders &folders, const QString &wav) {
    QProcessEnvironment env = folders.environment(wav);
    env.remove(QStringLiteral("TMPDIR"));
    env.remove(QStringLiteral("SONVALE_MESSAGE_LOG"));
    return env;
}

QStringList WavsIn(const QString &folder) {
    QStringList out;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name))
        out << folder + u'/' + name;
    return out;
}

// A WAV in folder has sound in its first buffers.
bool SoundIn(const QString &folder) {
    for (const QString &wav : WavsIn(folder)) {
        QFile f(wav);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(44)) continue;
        const QByteArray head = f.read(2 * 2205 * kFrameBytes);
        if (head.count('\0') != head.size()) return true;
    }
    return false;
}

double Seconds(std::int64_t audioBytes) {
    return double(audioBytes) / double(kRate * kFrameBytes);
}

// A kept WAV is the programme from the song's first buffer on (the song starting at byte
// songStart of it): nothing missing or twice.
void ExpectProgrammeFromTheSong(const QByteArray &data, const QByteArray &programme, qsizetype songStart) {
    qsizetype lead = 0;
    while (lead < data.size() && data[lead] == 0) ++lead;
    lead -= lead % kFrameBytes;
    ASSERT_LT(lead, qsizetype(2205 * kFrameBytes)); // the song starts in the file's first buffer
    const qsizetype at = songStart - lead;
    ASSERT_LE(at + data.size(), programme.size());
    EXPECT_TRUE(data == programme.mid(at, data.size())) << "the kept audio is not the programme";
}

// ---------------------------------------------------------------------------------------------
// A signal in the middle of a song: the song keeps everything captured until the signal, in
// order, and no pause is trimmed off it (it did not end in one), whatever LengthOfPause is.

class SignalInASong : public ::testing::TestWithParam<std::tuple<int, int>> {};

INSTANTIATE_TEST_SUITE_P(PauseLengths, SignalInASong,
                         ::testing::Combine(::testing::Values(500, 2000), ::testing::Values(SIGTERM, SIGINT)),
                         [](const auto &p) {
                             return "Pause" + std::to_string(std::get<0>(p.param)) + "ms_" +
                                    sigabbrev_np(std::get<1>(p.param));
                         });

TEST_P(SignalInASong, KeepsEverythingCapturedUntilTheSignal) {
    const auto [lengthOfPause, signal] = GetParam();
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({{"Options", "Encoder", QStringLiteral("0")},
                          {"Options", "EncodeOffline", QStringLiteral("1")},
                          {"NoStationData", "LengthOfPause", QString::number(lengthOfPause)},
                          {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
    // The device opens in the first pause, so that "-auto" records the song after it.
    const qsizetype songStart = Silence(4).size();
    const QByteArray song = Noise(30);
    const QByteArray programme = Silence(4) + song + Silence(2);
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    ASSERT_TRUE(WritePcm(wav, programme));
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), SessionOf(folders, wav), folders,
                  {QStringLiteral("-auto"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));

    // The song's first sound reaches its file once its first buffer was captured: all that is
    // captured from then until the signal belongs to the song. (Files of silence before it come
    // and go.)
    const QString recording = folders.path(QStringLiteral("temp/sonvale"));
    QElapsedTimer clock;
    clock.start();
    while (!SoundIn(recording) && clock.elapsed() < 30000) QThread::msleep(10);
    ASSERT_TRUE(SoundIn(recording)) << folders.logText().toStdString();
    const qint64 appeared = clock.elapsed();
    QThread::msleep(6000);
    const qint64 signalled = clock.elapsed();
    ASSERT_EQ(::kill(pid_t(recorder.processId()), signal), 0);
    ASSERT_TRUE(WaitForQuit(recorder, 30000)) << "the recorder did not end on the signal";
    const qint64 ended = clock.elapsed();
    EXPECT_EQ(recorder.exitCode(), 0);

    const QStringList kept = WavsIn(recording);
    ASSERT_EQ(kept.size(), 1) << folders.logText().toStdString();
    const QByteArray data = riff::ReadWavData(kept[0]);
    // Captured audio reaches the program in fifths of a second, and the first buffer of the
    // song was captured at the latest when its file appeared.
    const double keptSeconds = Seconds(data.size());
    EXPECT_GE(keptSeconds, double(signalled - appeared) / 1000.0 - 0.25)
        << "kept " << keptSeconds << " s of a song signalled " << (signalled - appeared) << " ms in";
    EXPECT_LE(keptSeconds, double(ended - appeared) / 1000.0 + 0.3);

    // It is the programme itself from the song's first buffer on: nothing missing or twice.
    ExpectProgrammeFromTheSong(data, programme, songStart);
}

// ---------------------------------------------------------------------------------------------
// A start that is slow to build its window (a busy machine): the device the settings chose
// records from the start, and the song that played meanwhile is kept from its first buffer.

TEST(SlowWindow, WhatPlaysWhileTheWindowIsBuiltIsRecordedInOrder) {
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({{"Options", "Encoder", QStringLiteral("0")},
                          {"Options", "EncodeOffline", QStringLiteral("1")},
                          {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                          {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
    const qsizetype songStart = Silence(1).size();
    const QByteArray programme = Silence(1) + Noise(40) + Silence(2);
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    ASSERT_TRUE(WritePcm(wav, programme));
    QProcessEnvironment env = SessionOf(folders, wav);

    // The first start stores this machine's devices, as every later start finds them.
    {
        QProcess first;
        StartRecorder(first, QStringLiteral(SONVALE_RECORDER), env, folders, {QStringLiteral("-dontask")});
        ASSERT_TRUE(first.waitForStarted(10000));
        const auto stored = [&] {
            return !ini::GetString(folders.userIni(), QStringLiteral("Mixer"), QStringLiteral("InputDeviceNames"),
                                   QString())
                        .isEmpty();
        };
        while (!stored() && first.state() == QProcess::Running) first.waitForFinished(50);
        ASSERT_TRUE(stored()) << folders.logText().toStdString();
        ASSERT_EQ(::kill(pid_t(first.processId()), SIGTERM), 0);
        ASSERT_TRUE(WaitForQuit(first, 30000));
    }
    // The recording folder is named after the program.
    const QString recording = folders.path(QStringLiteral("temp/sonvale_held_window"));
    const auto starts = [&] { return folders.logText().count(QStringLiteral("\tSTART")); };
    const qsizetype startsBefore = starts();

    const QString release = folders.path(QStringLiteral("build-the-window"));
    env.insert(QStringLiteral("SONVALE_TEST_BUILD_WINDOW"), release);
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_HELD_WINDOW_RECORDER), env, folders,
                  {QStringLiteral("-auto"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    // The device records while the window waits: the song plays for seconds before it is built
    // and before the settings are loaded (the log begins there).
    ASSERT_TRUE(WaitForProgramme(recorder, wav, 4.0)) << folders.logText().toStdString();
    EXPECT_EQ(starts(), startsBefore);
    EXPECT_TRUE(WavsIn(recording).isEmpty());
    {
        QFile go(release);
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(WaitForProgramme(recorder, wav, 12.0)) << folders.logText().toStdString();
    ASSERT_EQ(::kill(pid_t(recorder.processId()), SIGTERM), 0);
    ASSERT_TRUE(WaitForQuit(recorder, 30000)) << "the recorder did not end on the signal";
    EXPECT_EQ(recorder.exitCode(), 0);

    const QStringList kept = WavsIn(recording);
    ASSERT_EQ(kept.size(), 1) << folders.logText().toStdString();
    const QByteArray data = riff::ReadWavData(kept[0]);
    // 11 s of the song had played by the signal, 3 of them before the window was built.
    EXPECT_GE(Seconds(data.size()), 10.5);
    ExpectProgrammeFromTheSong(data, programme, songStart);
}

// ---------------------------------------------------------------------------------------------
// The sound server goes away and comes back: capture is opened again soon after it is back,
// and the log says how long the gap was.

TEST(SoundServerGone, CaptureGoesOnSoonAfterTheServerIsBackAndTheGapIsLogged) {
    testing_support::PrivateSoundServer server;
    if (!server.Start()) GTEST_SKIP() << "no private sound server: " << server.Why().toStdString();
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({{"Options", "Encoder", QStringLiteral("0")},
                          {"Options", "EncodeOffline", QStringLiteral("1")},
                          {"Mixer", "InputDevice", QStringLiteral("0")},
                          {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                          {"NoStationData", "IgnoreShortSongs", QStringLiteral("0")}});
    const QString wav = folders.path(QStringLiteral("music.wav"));
    ASSERT_TRUE(WritePcm(wav, Noise(60)));
    // No file device: the first capture device is the server's output monitor.
    QProcessEnvironment env = SessionOf(folders, QString());
    env.remove(QStringLiteral("SONVALE_CAPTURE_FILE"));
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(server.Address()));
    QProcess player;
    const auto play = [&] {
        player.setProcessEnvironment(env);
        // A player asking for a short latency, so that the monitor hands its sound on at once.
        player.start(QStringLiteral("paplay"),
                     {QStringLiteral("--device=testsink"), QStringLiteral("--latency-msec=50"), wav});
        return player.waitForStarted(5000);
    };
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders,
                  {QStringLiteral("-auto"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    // The monitor is silent until the music plays: recording starts with it. The silence
    // counts from when the recorder listens (late on a busy machine); music that is already
    // playing then would be the middle of a song, which is not kept.
    QElapsedTimer listening;
    listening.start();
    while (server.Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")})
               .trimmed()
               .isEmpty() &&
           listening.elapsed() < 60000 && recorder.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_FALSE(server.Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")})
                     .trimmed()
                     .isEmpty())
        << "the recorder does not listen to the server" << folders.logText().toStdString();
    QThread::msleep(3000);
    ASSERT_TRUE(play());
    const QString recording = folders.path(QStringLiteral("temp/sonvale"));
    QElapsedTimer t;
    t.start();
    while (!SoundIn(recording) && t.elapsed() < 20000) QThread::msleep(50);
    ASSERT_TRUE(SoundIn(recording)) << folders.logText().toStdString();
    QThread::msleep(2000);

    const auto recorded = [&] {
        std::int64_t bytes = 0;
        for (const QString &song : WavsIn(recording)) bytes += QFileInfo(song).size() - 44;
        return bytes;
    };
    const QRegularExpression reopened(QStringLiteral("INFO\\tcapture reopened after a gap of ([0-9.]+) s"));
    for (int outage = 1; outage <= 2; ++outage) {
        // The server is surely gone from the moment its process ended until its next one
        // starts, and surely there outside the whole stop and start (each slow on a busy
        // machine).
        QElapsedTimer away;
        away.start();
        server.Stop();
        const double ended = double(away.elapsed()) / 1000.0;
        player.waitForFinished(5000);
        QThread::msleep(1000);
        const double restarting = double(away.elapsed()) / 1000.0;
        ASSERT_TRUE(server.Start()) << server.Why().toStdString();
        const double gone = double(away.elapsed()) / 1000.0;
        ASSERT_TRUE(play());
        QElapsedTimer wait;
        wait.start();
        while (folders.logText().count(reopened) < outage && wait.elapsed() < 15000) QThread::msleep(50);
        const QString log = folders.logText();
        auto matches = reopened.globalMatch(log);
        QRegularExpressionMatch last;
        int found = 0;
        while (matches.hasNext()) {
            last = matches.next();
            ++found;
        }
        ASSERT_EQ(found, outage) << log.toStdString();
        // Tried again within a quarter of a second, not up to two seconds later.
        const double gap = last.captured(1).toDouble();
        EXPECT_LE(gap, gone + 0.75) << "server away at most " << gone << " s, capture gone " << gap << " s";
        EXPECT_GE(gap, restarting - ended - 0.5)
            << "server away at least " << restarting - ended << " s, capture gone " << gap << " s";
        EXPECT_TRUE(log.contains(QStringLiteral("ERROR\tcapture device lost"))) << log.toStdString();
        // Recording goes on: the song grows again (the restarted server's monitor may hand its
        // first sound on some time after the stream is open).
        const std::int64_t atReopen = recorded();
        QElapsedTimer grow;
        grow.start();
        while (recorded() < atReopen + 44100 * kFrameBytes && grow.elapsed() < 15000) QThread::msleep(50);
        EXPECT_GE(recorded(), atReopen + 44100 * kFrameBytes) << "nothing recorded after outage " << outage;
    }
    const std::int64_t beforeSignal = recorded();
    ASSERT_EQ(::kill(pid_t(recorder.processId()), SIGTERM), 0);
    ASSERT_TRUE(WaitForQuit(recorder, 30000)) << "the recorder did not end on the signal";
    EXPECT_EQ(recorder.exitCode(), 0);
    player.kill();
    player.waitForFinished(3000);
    const QString log = folders.logText();
    EXPECT_TRUE(log.trimmed().endsWith(QStringLiteral("\tEND"))) << log.toStdString();
    // The songs kept hold at least what had reached their files.
    std::int64_t kept = 0;
    for (const QString &song : WavsIn(recording))
        if (const auto w = riff::ReadWav(song)) kept += w->dataSize;
    EXPECT_GE(kept, beforeSignal) << log.toStdString();
}

// ---------------------------------------------------------------------------------------------
// The disk of the temporary folder fills up during a song. The recorder runs with that folder
// on a small tmpfs in a mount namespace of its own: as root directly, as a user inside a user
// namespace of that user (the test skips where neither can be made). The namespace, and with it
// the tmpfs, goes when the run ends; its recording folder is copied out first.

// The shell around the recorder: mounts the tmpfs at folder, runs the program (as the calling
// user), copies folder's contents to out and ends with the program's status; 77 when the
// tmpfs cannot be made.
QStringList SmallDiskCommand(const QString &folder, const QString &out, int megabytes,
                             const QStringList &program) {
    const bool root = ::geteuid() == 0;
    const QString asUser = root ? QString()
                                : QStringLiteral("unshare --user --map-user=%1 --map-group=%2 -- ")
                                      .arg(::getuid())
                                      .arg(::getgid());
    const QString script =
        QStringLiteral("mount -t tmpfs -o size=%1m tmpfs \"$0\" || exit 77; %2\"$@\"; rc=$?; "
                       "cp -a \"$0\"/. \"%3\"/; exit $rc")
            .arg(megabytes)
            .arg(asUser, out);
    QStringList args = root ? QStringList{QStringLiteral("--mount")}
                            : QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                          QStringLiteral("--mount")};
    args << QStringLiteral("--") << QStringLiteral("sh") << QStringLiteral("-c") << script << folder
         << program;
    return args;
}

// Whether the namespaces of SmallDiskCommand can be made here (user namespaces may be switched
// off, an older unshare may not map another user): the test skips where they cannot.
bool SmallDiskNamespacesWork() {
    const QString id = QString::number(::getuid()), group = QString::number(::getgid());
    const QStringList args = ::geteuid() == 0 ? QStringList{QStringLiteral("--mount"), QStringLiteral("--"),
                                                            QStringLiteral("true")}
                                              : QStringList{QStringLiteral("--user"),
                                                            QStringLiteral("--map-root-user"),
                                                            QStringLiteral("--mount"),
                                                            QStringLiteral("--"),
                                                            QStringLiteral("unshare"),
                                                            QStringLiteral("--user"),
                                                            QStringLiteral("--map-user=") + id,
                                                            QStringLiteral("--map-group=") + group,
                                                            QStringLiteral("--"),
                                                            QStringLiteral("true")};
    QProcess probe;
    probe.start(QStringLiteral("unshare"), args);
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

TEST(DiskFull, TheSongSoFarIsKeptAsATaggedWavAndTheMessageSaysWhereAndHowMuchIsLeft) {
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) GTEST_SKIP() << "no unshare";
    if (!SmallDiskNamespacesWork()) GTEST_SKIP() << "no mount namespace of this user can be made here";
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    const QString small = folders.path(QStringLiteral("small"));
    const QString copied = folders.path(QStringLiteral("copied"));
    ASSERT_TRUE(QDir().mkpath(small));
    ASSERT_TRUE(QDir().mkpath(copied));
    folders.writeUserIni({{"Options", "TempPath", small},
                          {"Options", "Encoder", QStringLiteral("0")},
                          {"Test Radio", "LengthOfPause", QStringLiteral("500")},
                          {"Test Radio", "IgnoreShortSongs", QStringLiteral("3")}});
    const QString names = folders.path(QStringLiteral("names.txt"));
    QFile n(names);
    ASSERT_TRUE(n.open(QIODevice::WriteOnly));
    n.write("Disk\tFull Song\n");
    n.close();
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    // 3 MB hold about 17 s of audio; the song is longer.
    ASSERT_TRUE(WritePcm(wav, Silence(3) + Noise(40) + Silence(3)));
    QProcessEnvironment env = SessionOf(folders, wav);
    env.insert(QStringLiteral("SONVALE_TEST_SONG_NAMES"), names);
    QProcess recorder;
    // A timed run that is to quit: it ends by its time although nothing more can be written.
    StartRecorder(recorder, QStringLiteral("unshare"), env, folders,
                  SmallDiskCommand(small, copied, 3,
                                   {QStringLiteral(SONVALE_NAMED_SONGS_RECORDER), QStringLiteral("-auto"),
                                    QStringLiteral("-time"), QStringLiteral("0.5"), QStringLiteral("-quit"),
                                    QStringLiteral("-dontask")}));
    ASSERT_TRUE(recorder.waitForStarted(10000));
    ASSERT_TRUE(WaitForQuit(recorder, 120000)) << "the recorder did not end by itself\n"
                                               << folders.logText().toStdString();
    if (recorder.exitCode() == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(recorder.exitCode(), 0);
    const QString log = folders.logText();

    // Where the song is, as the recorder saw it, and what is left on the disk.
    const QRegularExpression message(QStringLiteral(
        "ERROR\\tThe disk of the temporary folder is full \\(([0-9]+) KB left\\): recording "
        "stopped\\. The song recorded so far is kept in (\\S+\\.wav), for Dovrane to encode\\."));
    const QRegularExpressionMatch m = message.match(log);
    ASSERT_TRUE(m.hasMatch()) << log.toStdString();
    EXPECT_LT(m.captured(1).toInt(), 100);
    const QString keptThere = m.captured(2);
    // In the recording folder on that disk (named after the program).
    ASSERT_TRUE(keptThere.startsWith(small + QStringLiteral("/sonvale"))) << keptThere.toStdString();
    EXPECT_TRUE(log.trimmed().endsWith(QStringLiteral("\tEND"))) << log.toStdString();

    // A finished WAV: sizes that add up, whole frames of the song, and its names as tags.
    const QString kept = copied + keptThere.mid(small.size());
    const auto w = riff::ReadWav(kept);
    ASSERT_TRUE(w) << kept.toStdString();
    EXPECT_EQ(qint64(w->riffSize) + 8, QFileInfo(kept).size());
    EXPECT_FALSE(w->dataTruncated);
    EXPECT_EQ(w->dataSize % kFrameBytes, 0u);
    EXPECT_GT(Seconds(w->dataSize), 12.0);
    EXPECT_LT(Seconds(w->dataSize), 18.0);
    QStringList tags;
    EXPECT_TRUE(riff::ReadWavInfoTags(kept, {QStringLiteral("IART"), QStringLiteral("INAM")}, tags));
    EXPECT_EQ(tags, (QStringList{QStringLiteral("Disk"), QStringLiteral("Full Song")}));
    // Nothing was encoded from it: it waits for the offline encoder.
    EXPECT_TRUE(WavsIn(folders.path(QStringLiteral("music"))).isEmpty());
}

// The disk fills up during a song and gets space again: the user is told at once and the
// program goes on; nothing is written while the disk stays full (not the song that plays
// then); once a minute check sees space again, recording goes on by itself with the next song.
// The song before the full disk and the one after it are in the music folder, exact; the song
// the disk filled in stays, tagged, for the offline encoder. The test fills and frees the disk
// through the recorder's view of its mount namespace (/proc/<pid>/root).

// The audio of a song file is one stretch of the programme, sample for sample.
bool ExactPartOf(const QByteArray &song, const QByteArray &programme) {
    if (song.size() < 8820) return false;
    const qsizetype at = programme.indexOf(song.left(8820));
    return at >= 0 && programme.mid(at, song.size()) == song;
}

// Fills the disk of folder up to its last block.
void Fill(const QString &file) {
    QFile filler(file);
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) << file.toStdString();
    for (const qsizetype chunk : {qsizetype(65536), qsizetype(512)}) {
        const QByteArray bytes(chunk, 'x');
        while (filler.write(bytes) == bytes.size()) {
        }
    }
}

// The child process of pid that runs program (0 while there is none).
pid_t ChildRunning(qint64 pid, const QString &program) {
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (entry.toInt() <= 0 || !stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[1].toLongLong() != pid) continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) &&
            QFile::decodeName(cmdline.readAll().split('\0').value(0)) == program)
            return pid_t(entry.toInt());
    }
    return 0;
}

// What a folder holds: names and sizes.
QStringList Listing(const QString &folder) {
    QStringList out;
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        out << fi.fileName() + u' ' + QString::number(fi.size());
    return out;
}

TEST(DiskFull, RecordingGoesOnByItselfWithTheNextSongOnceThereIsSpaceAgain) {
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) GTEST_SKIP() << "no unshare";
    if (!SmallDiskNamespacesWork()) GTEST_SKIP() << "no mount namespace of this user can be made here";
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    const QString small = folders.path(QStringLiteral("small"));
    const QString copied = folders.path(QStringLiteral("copied"));
    ASSERT_TRUE(QDir().mkpath(small));
    ASSERT_TRUE(QDir().mkpath(copied));
    folders.writeUserIni({{"Options", "TempPath", small},
                          {"Options", "Encoder", QStringLiteral("0")},
                          {"Options", "UseMusicSubfolder", QStringLiteral("0")},
                          {"Options", "DelTemp", QStringLiteral("1")},
                          {"Options", "LowTempSpace", QStringLiteral("0")},
                          {"Options", "LowMusicSpace", QStringLiteral("0")},
                          {"Test Radio", "LengthOfPause", QStringLiteral("500")},
                          {"Test Radio", "IgnoreShortSongs", QStringLiteral("3")}});
    const QString names = folders.path(QStringLiteral("names.txt"));
    QFile n(names);
    ASSERT_TRUE(n.open(QIODevice::WriteOnly));
    n.write("Before\tFull\nFilled\tDuring\nGone\tWhile Full\n");
    for (int k = 1; k <= 9; ++k) n.write("After\tSpace " + QByteArray::number(k) + "\n");
    n.close();
    // The song before, the song the disk fills in, a song while it is full, then songs enough
    // for a minute check to come in the gap or in a song (the next song then is kept).
    std::vector<Stretch> programme = {{3, 0}, {8, 330}, {2, 0}, {22, 440}, {2, 0}, {6, 550}, {3, 0}};
    for (int k = 0; k < 9; ++k) programme.insert(programme.end(), {{10, 660.0 + 55 * k}, {3, 0}});
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    ASSERT_TRUE(WriteWav(wav, programme));
    const QByteArray pcm = riff::ReadWavData(wav);
    QProcessEnvironment env = SessionOf(folders, wav);
    env.insert(QStringLiteral("SONVALE_TEST_SONG_NAMES"), names);
    const QString messages = folders.path(QStringLiteral("messages.txt"));
    env.insert(QStringLiteral("SONVALE_MESSAGE_LOG"), messages);
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral("unshare"), env, folders,
                  SmallDiskCommand(small, copied, 8,
                                   {QStringLiteral(SONVALE_NAMED_SONGS_RECORDER), QStringLiteral("-auto")}));
    ASSERT_TRUE(recorder.waitForStarted(10000));
    // The recorder is the child of the shell that mounted the disk (as a user, through one more
    // user namespace, which unshare enters and then runs the program in its own place).
    QElapsedTimer clock;
    clock.start();
    pid_t program = 0;
    const QString programPath = QStringLiteral(SONVALE_NAMED_SONGS_RECORDER);
    while ((program = ChildRunning(recorder.processId(), programPath)) == 0 &&
           recorder.state() == QProcess::Running && clock.elapsed() < 30000)
        QThread::msleep(20);
    const auto end = [&] {
        if (program > 0) ::kill(program, SIGTERM);
        const bool ended = WaitForQuit(recorder, 30000);
        if (ended) program = 0;
        return ended;
    };
    // A test that stops early leaves no recorder behind.
    const std::unique_ptr<pid_t, void (*)(pid_t *)> leftOver(&program, [](pid_t *p) {
        if (*p > 0) ::kill(*p, SIGKILL);
    });

    // The small disk as the recorder sees it; its recording folder is named after the program.
    const QString inside = QStringLiteral("/proc/%1/root").arg(recorder.processId()) + small;
    const QString recording =
        inside + u'/' + QFileInfo(QStringLiteral(SONVALE_NAMED_SONGS_RECORDER)).fileName();
    while (!QDir(recording).exists() && recorder.state() == QProcess::Running && clock.elapsed() < 30000)
        QThread::msleep(50);
    if (recorder.state() != QProcess::Running) {
        if (recorder.exitCode() == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
        FAIL() << "the recorder ended at its start\n" << folders.logText().toStdString();
    }
    struct statvfs disk {};
    if (!QDir(recording).exists() || ::statvfs(QFile::encodeName(inside).constData(), &disk) != 0 ||
        double(disk.f_blocks) * double(disk.f_frsize) > 16.0 * 1048576) {
        end();
        GTEST_SKIP() << "the recorder's mount namespace cannot be reached through " << inside.toStdString();
    }

    // The song before is encoded (its job done: its WAV is gone from the small disk, however
    // late the job ran); the next one grows there.
    const QString music = folders.path(QStringLiteral("music"));
    const QString before = music + QStringLiteral("/Before - Full.wav");
    const QString beforeWav = recording + QStringLiteral("/Before - Full.wav");
    const auto growing = [&] {
        const QStringList files = WavsIn(recording);
        return std::any_of(files.begin(), files.end(), [&](const QString &f) {
            return f != beforeWav && QFileInfo(f).size() > 1048576;
        });
    };
    while (!(QFileInfo::exists(before) && Seconds(QFileInfo(before).size()) > 7 && !QFileInfo::exists(beforeWav) &&
             growing()) &&
           clock.elapsed() < 60000)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(before)) << folders.logText().toStdString();
    ASSERT_TRUE(!QFileInfo::exists(beforeWav) && growing()) << Listing(recording).join(u' ').toStdString();
    const qint64 filledAt = clock.elapsed();
    Fill(inside + QStringLiteral("/filler"));

    // Told at once, in the log and in a box; the program goes on.
    const QString full = QStringLiteral("The disk of the temporary folder is full (");
    while (!folders.logText().contains(QStringLiteral("\tERROR\t") + full) &&
           clock.elapsed() < filledAt + 10000)
        QThread::msleep(50);
    ASSERT_TRUE(folders.logText().contains(QStringLiteral("\tERROR\t") + full))
        << folders.logText().toStdString();
    const auto boxText = [&] {
        QFile f(messages);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    while (!boxText().contains(full) && clock.elapsed() < filledAt + 10000) QThread::msleep(50);
    EXPECT_TRUE(boxText().contains(full)) << boxText().toStdString();
    ASSERT_EQ(recorder.state(), QProcess::Running) << folders.logText().toStdString();

    // Nothing is written while the disk stays full, not at the song that follows either: the
    // song filling ends about 16 s after the fill began, the next one 8 s after that.
    const QStringList whileFull = Listing(inside);
    const QStringList recordingWhileFull = Listing(recording);
    while (clock.elapsed() < filledAt + 27000) QThread::msleep(100);
    EXPECT_EQ(Listing(inside), whileFull);
    EXPECT_EQ(Listing(recording), recordingWhileFull);
    ASSERT_EQ(recorder.state(), QProcess::Running) << folders.logText().toStdString();
    EXPECT_EQ(folders.logText().count(QStringLiteral("\tERROR\t")), 1) << folders.logText().toStdString();

    // Space again: a minute check finds it, and the next song is recorded.
    ASSERT_TRUE(QFile::remove(inside + QStringLiteral("/filler")));
    const QString again = QStringLiteral("\tINFO\tThere is space on the disk of the temporary folder again");
    while (!folders.logText().contains(again) && recorder.state() == QProcess::Running &&
           clock.elapsed() < filledAt + 150000)
        QThread::msleep(100);
    ASSERT_TRUE(folders.logText().contains(again)) << folders.logText().toStdString();
    // A song encoded: its copy is in the music folder and its WAV gone (deleted once the job
    // found the copy whole).
    const auto afterSongs = [&] {
        QStringList done;
        for (const QString &f :
             QDir(music).entryList({QStringLiteral("After - Space *.wav")}, QDir::Files, QDir::Name))
            if (!QFileInfo::exists(recording + u'/' + f)) done << f;
        return done;
    };
    while (afterSongs().isEmpty() && recorder.state() == QProcess::Running &&
           clock.elapsed() < filledAt + 190000)
        QThread::msleep(100);
    const QStringList encodedAfter = afterSongs();
    ASSERT_FALSE(encodedAfter.isEmpty()) << folders.logText().toStdString();
    ASSERT_TRUE(end()) << "the recorder did not end on the signal";
    EXPECT_EQ(recorder.exitCode(), 0);
    const QString log = folders.logText();
    EXPECT_TRUE(log.trimmed().endsWith(QStringLiteral("\tEND"))) << log.toStdString();

    // The songs before and after, exact and whole; nothing of the song while the disk was full.
    const QByteArray beforeAudio = riff::ReadWavData(before);
    EXPECT_TRUE(ExactPartOf(beforeAudio, pcm));
    EXPECT_NEAR(Seconds(beforeAudio.size()), 8, 0.5);
    const QString after = music + u'/' + encodedAfter.first();
    const QByteArray afterAudio = riff::ReadWavData(after);
    EXPECT_TRUE(ExactPartOf(afterAudio, pcm)) << after.toStdString();
    EXPECT_NEAR(Seconds(afterAudio.size()), 10, 0.5) << after.toStdString();
    EXPECT_TRUE(QDir(music).entryList({QStringLiteral("Gone*"), QStringLiteral("Filled*")}).isEmpty())
        << QDir(music).entryList().join(u' ').toStdString();

    // The song the disk filled in stays as a finished, tagged WAV for the offline encoder.
    const QRegularExpression kept(QStringLiteral("The song recorded so far is kept in (\\S+\\.wav)"));
    const QRegularExpressionMatch m = kept.match(log);
    ASSERT_TRUE(m.hasMatch()) << log.toStdString();
    const QString keptCopy = copied + m.captured(1).mid(small.size());
    const auto w = riff::ReadWav(keptCopy);
    ASSERT_TRUE(w) << keptCopy.toStdString();
    EXPECT_EQ(qint64(w->riffSize) + 8, QFileInfo(keptCopy).size());
    EXPECT_TRUE(ExactPartOf(riff::ReadWavData(keptCopy), pcm));
    EXPECT_GT(Seconds(w->dataSize), 4.0);
    QStringList tags;
    EXPECT_TRUE(riff::ReadWavInfoTags(keptCopy, {QStringLiteral("IART"), QStringLiteral("INAM")}, tags));
    EXPECT_EQ(tags, (QStringList{QStringLiteral("Filled"), QStringLiteral("During")}));
}

// ---------------------------------------------------------------------------------------------
// Low space stops the recording with the song; a timed run that was to quit then quits after
// that song instead of waiting for a countdown that no longer runs. (Space counts as low here
// whatever the disk holds: the limit is set above any disk.)

TEST(LowSpace, ATimedRunThatWasToQuitEndsAfterTheSongItStoppedWith) {
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({{"Options", "Encoder", QStringLiteral("0")},
                          {"Options", "UseMusicSubfolder", QStringLiteral("0")},
                          {"Options", "LowTempSpace", QStringLiteral("1000000000")},
                          {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                          {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    // The first minute's check comes during the song.
    ASSERT_TRUE(WriteSongsWav(wav, {66}, 3));
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), SessionOf(folders, wav), folders,
                  {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("10"),
                   QStringLiteral("-quit"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    ASSERT_TRUE(WaitForQuit(recorder, 180000)) << "the recorder did not end by itself\n"
                                               << folders.logText().toStdString();
    EXPECT_EQ(recorder.exitCode(), 0);
    const QString log = folders.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("INFO\tRecording was stopped because")) &&
                log.contains(QStringLiteral("ran low.")))
        << log.toStdString();
    const QStringList songs = WavsIn(folders.path(QStringLiteral("music")));
    ASSERT_EQ(songs.size(), 1) << log.toStdString();
    EXPECT_NEAR(DurationOf(songs[0]), 66, 0.5);
}

} // namespace
