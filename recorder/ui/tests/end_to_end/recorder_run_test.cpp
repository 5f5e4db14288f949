// The real recorder, started as a user would start it, records a WAV file of songs played
// through the file capture device until a timed recording ends it, and quits by itself.
// Runs in real time: the file device plays at the pace of the audio.
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"
#include "tests/support/private_sound_server.h"

#include <QStandardPaths>

#include <csignal>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace e2e;

constexpr double kGap = 3.0; // digital silence before, between and after the songs
// "-time 1" stops at the end of the song that plays when the minute is over: the last
// song is long enough to hold that moment, wherever recording began.
const std::vector<double> kSongs = {8, 6, 10, 7, 9, 20};

// The programme of kSongs: the gaps and the tones of the songs.
std::vector<Stretch> SongsProgramme() {
    return Programme(kSongs, kGap);
}

// A copy of the program folder of the build, with the shipped station definitions.
bool MakeShippedProgramFolder(ProgramFolder &program) {
    QFile definitions(QStringLiteral(SONVALE_BIN_DIR "/MSIE.ini"));
    return definitions.open(QIODevice::ReadOnly) && program.make(definitions.readAll());
}

class RecorderRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.valid());
        // No music subfolder; half a second of silence ends a song; songs of 3 s and more are kept.
        folders.writeUserIni({{"Options", "UseMusicSubfolder", QStringLiteral("0")},
                              {"NoStationData", "LengthOfPause", QStringLiteral("500")},
                              {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")}});
    }

    QString path(const QString &sub) const { return folders.path(sub); }
    void setIni(const char *section, const char *key, const QString &value) {
        folders.setIni(section, key, value);
    }

    // Runs the program as a user would, on the programme played through the file device;
    // false when it did not end by itself within the time given. It ends with exitCode (2
    // when songs failed to encode).
    bool run(const QString &program, const std::vector<Stretch> &programme, const QStringList &args,
             int seconds, const QProcessEnvironment &extra = {}, int exitCode = 0) {
        if (!WriteWav(path(QStringLiteral("songs.wav")), programme)) return false;
        QProcessEnvironment env = folders.environment(path(QStringLiteral("songs.wav")));
        env.insert(extra);
        QProcess recorder;
        StartRecorder(recorder, program, env, folders, args);
        if (!recorder.waitForStarted(10000)) return false;
        if (!WaitForQuit(recorder, seconds * 1000)) return false;
        EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(recorder.exitCode(), exitCode);
        return true;
    }

    QString dailyLog() const { return folders.logText(); }
    // The finished songs in name order.
    QStringList songsOfType(const QString &pattern) const {
        return QDir(path(QStringLiteral("music"))).entryList({pattern}, QDir::Files, QDir::Name);
    }
    QStringList mp3s() const { return songsOfType(QStringLiteral("*.mp3")); }
    double duration(const QString &mp3) const { return DurationOf(path(QStringLiteral("music/")) + mp3); }

    RunFolders folders;
};

TEST_F(RecorderRun, TimedRecordingOfAFileEndsByItselfWithOneMp3PerSong) {
    ASSERT_TRUE(run(QStringLiteral(SONVALE_RECORDER), SongsProgramme(),
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("1"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    150))
        << "the recorder did not quit by itself";

    const QString text = dailyLog();
    EXPECT_TRUE(text.contains(QStringLiteral("\tSTART"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\tEND "))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("\tMP3 ")), qsizetype(kSongs.size())) << text.toStdString();

    const QStringList songs = mp3s();
    ASSERT_EQ(songs.size(), qsizetype(kSongs.size())) << songs.join(u' ').toStdString();
    // Names are time stamps, so the order of names is the order of the songs. A length within
    // half a second of the song's also means no pause stayed at either end.
    for (std::size_t k = 0; k < kSongs.size(); ++k) {
        SCOPED_TRACE(songs[qsizetype(k)].toStdString());
        EXPECT_NEAR(duration(songs[qsizetype(k)]), kSongs[k], 0.5);
    }
}

// The countdown of a quarter of a minute runs out about four seconds into the second song,
// which follows the first after one second; the first song's encoding starts nine seconds
// after its end, when the program already waits to quit. The second song is still kept whole.
TEST_F(RecorderRun, TimedRecordingKeepsTheSongItsTimeRanOutInWhole) {
    setIni("DoNotChange", "EncodeDelay", QStringLiteral("9000"));
    ASSERT_TRUE(run(QStringLiteral(SONVALE_RECORDER), {{2, 0}, {9.5, 440}, {1, 0}, {12, 660}, {3, 0}},
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.25"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    90))
        << "the recorder did not quit by itself";
    const QStringList songs = mp3s();
    ASSERT_EQ(songs.size(), 2) << songs.join(u' ').toStdString() << dailyLog().toStdString();
    EXPECT_NEAR(duration(songs[0]), 9.5, 0.5);
    EXPECT_NEAR(duration(songs[1]), 12, 0.5);
    EXPECT_TRUE(dailyLog().contains(QStringLiteral("\tEND ")));
}

// A second song ends while the first still waits out the encode delay: the first is encoded
// then, so each song is encoded as its own file.
TEST_F(RecorderRun, SongEndingWhileTheOneBeforeWaitsForItsEncoderKeepsBoth) {
    setIni("DoNotChange", "EncodeDelay", QStringLiteral("9000"));
    setIni("Options", "DelTemp", QStringLiteral("1"));
    ASSERT_TRUE(run(QStringLiteral(SONVALE_RECORDER), {{3, 0}, {4, 440}, {1, 0}, {5, 550}, {3, 0}},
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.15"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    90))
        << "the recorder did not quit by itself";
    const QStringList songs = mp3s();
    ASSERT_EQ(songs.size(), 2) << songs.join(u' ').toStdString() << dailyLog().toStdString();
    EXPECT_NEAR(duration(songs[0]), 4, 0.5);
    EXPECT_NEAR(duration(songs[1]), 5, 0.5);
    EXPECT_TRUE(QDir(path(QStringLiteral("temp/sonvale"))).entryList({QStringLiteral("*.wav")}).isEmpty());
}

// The encoders are looked for while the window is built (ffmpeg is asked for its encoders in
// the meantime): a WMA format stored from an earlier run is still offered and encodes.
TEST_F(RecorderRun, StoredWmaFormatEncodesWithTheFfmpegFoundAtStart) {
    setIni("Options", "Encoder", QStringLiteral("3"));
    ASSERT_TRUE(run(QStringLiteral(SONVALE_RECORDER), {{3, 0}, {4, 440}, {1, 0}, {5, 550}, {3, 0}},
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.15"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    90))
        << "the recorder did not quit by itself";
    const QStringList songs = songsOfType(QStringLiteral("*.wma"));
    ASSERT_EQ(songs.size(), 2) << QDir(path(QStringLiteral("music"))).entryList().join(u' ').toStdString()
                               << dailyLog().toStdString();
    EXPECT_NEAR(duration(songs[0]), 4, 0.5);
    EXPECT_NEAR(duration(songs[1]), 5, 0.5);
}

// ffmpeg is asked for its encoders at start. The recording does not wait for its answer when
// the songs become MP3 (it starts while ffmpeg has not answered yet); with a WMA format chosen
// the answer comes first, and the song still becomes WMA.
TEST_F(RecorderRun, TheFirstSampleWaitsForFfmpegOnlyWhenWmaIsChosen) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
        GTEST_SKIP() << "ffmpeg or lame missing";
    const QString bin = path(QStringLiteral("bin"));
    const QString marks = path(QStringLiteral("marks"));
    QDir().mkpath(bin);
    {
        // Asked for its encoders, it notes that (its pid, whole once the mark is there), waits
        // for "go" (a minute at most), then a second more, notes its answer and gives it;
        // everything else is the real ffmpeg.
        QFile f(bin + QStringLiteral("/ffmpeg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray m = QFile::encodeName(marks);
        f.write("#!/bin/sh\ncase \" $* \" in *\" -encoders \"*)\n"
                "  echo $$ >'" +
                m + "/asking' && mv '" + m + "/asking' '" + m +
                "/asked'\n"
                "  i=0; while [ ! -e '" +
                m +
                "/go' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
                "  sleep 1; : >'" +
                m +
                "/answered'\n"
                "  echo ' A....D wmav2                WMA (Windows Media Audio 2)'; exit 0;;\nesac\n"
                "exec '" +
                QFile::encodeName(ffmpeg) + "' \"$@\"\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QProcessEnvironment env = folders.environment(path(QStringLiteral("songs.wav")));
    env.insert(QStringLiteral("PATH"), bin + u':' + qEnvironmentVariable("PATH"));
    ASSERT_TRUE(WriteWav(path(QStringLiteral("songs.wav")), {{2, 0}, {5, 440}, {3, 0}}));
    const auto mark = [&](const char *name) { return QFileInfo::exists(marks + u'/' + QLatin1String(name)); };
    for (const bool wma : {false, true}) {
        SCOPED_TRACE(wma ? "WMA 44 kHz" : "MP3");
        QDir(marks).removeRecursively();
        QDir().mkpath(marks);
        QDir(path(QStringLiteral("music"))).removeRecursively();
        QDir().mkpath(path(QStringLiteral("music")));
        QDir(path(QStringLiteral("temp/sonvale"))).removeRecursively();
        setIni("Options", "Encoder", wma ? QStringLiteral("3") : QStringLiteral("1"));
        if (wma) QFile(marks + QStringLiteral("/go")).open(QIODevice::WriteOnly);
        QProcess recorder;
        StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, folders,
                      {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.1"),
                       QStringLiteral("-quit"), QStringLiteral("-dontask")});
        ASSERT_TRUE(recorder.waitForStarted(10000));
        // The first audio in the temporary WAV (its header alone is 44 bytes).
        bool recording = false;
        for (int i = 0; i < 3000 && !recording && recorder.state() == QProcess::Running; ++i) {
            for (const QFileInfo &w : QDir(path(QStringLiteral("temp/sonvale")))
                                          .entryInfoList({QStringLiteral("*.wav")}, QDir::Files))
                recording = recording || w.size() > 1024;
            if (!recording) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const bool answered = mark("answered");
        // The recorder asked before it recorded; the stand-in notes that once its shell runs
        // (late on a busy machine).
        for (int i = 0; i < 6000 && !mark("asked") && recorder.state() == QProcess::Running; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool asked = mark("asked");
        // Still waiting, not given up on (a start-up that waits ends it after a few seconds).
        QFile askedFile(marks + QStringLiteral("/asked"));
        const pid_t probe =
            askedFile.open(QIODevice::ReadOnly) ? pid_t(askedFile.readAll().trimmed().toInt()) : 0;
        const bool waiting = probe > 0 && ::kill(probe, 0) == 0 && !mark("answered");
        QFile(marks + QStringLiteral("/go")).open(QIODevice::WriteOnly);
        ASSERT_TRUE(recording) << dailyLog().toStdString();
        EXPECT_TRUE(asked);
        EXPECT_EQ(answered, wma) << "ffmpeg's answer came " << (answered ? "before" : "after")
                                 << " the first sample";
        EXPECT_EQ(waiting, !wma) << "ffmpeg still waiting at the first sample";
        ASSERT_TRUE(WaitForQuit(recorder, 60000)) << "the recorder did not quit by itself";
        const QStringList songs = songsOfType(wma ? QStringLiteral("*.wma") : QStringLiteral("*.mp3"));
        ASSERT_EQ(songs.size(), 1) << dailyLog().toStdString();
        EXPECT_NEAR(duration(songs[0]), 5, 0.5);
        EXPECT_FALSE(dailyLog().contains(QStringLiteral("\tERROR\t"))) << dailyLog().toStdString();
    }
}

// An upgrade replaces the program file while the recorder records: the songs still go to the
// recording folder it started with and every one is encoded.
TEST_F(RecorderRun, ProgramFileReplacedWhileRecordingStillEncodesEverySong) {
    ProgramFolder program;
    ASSERT_TRUE(MakeShippedProgramFolder(program));
    ASSERT_TRUE(WriteWav(path(QStringLiteral("songs.wav")), {{3, 0}, {6, 440}, {3, 0}, {8, 550}, {3, 0}}));
    QProcess recorder;
    StartRecorder(recorder, program.program(), folders.environment(path(QStringLiteral("songs.wav"))),
                  folders,
                  {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.25"),
                   QStringLiteral("-quit"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    std::this_thread::sleep_for(std::chrono::seconds(5)); // in the first song
    // As a package manager does it: the new file is written beside the old and renamed over it.
    const QString next = program.program() + QStringLiteral(".new");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SONVALE_RECORDER), next));
    ASSERT_EQ(
        std::rename(QFile::encodeName(next).constData(), QFile::encodeName(program.program()).constData()),
        0);
    ASSERT_TRUE(WaitForQuit(recorder, 90000)) << "the recorder did not quit by itself";

    const QString log = dailyLog();
    EXPECT_FALSE(log.contains(QStringLiteral("\tERROR\t"))) << log.toStdString();
    const QStringList songs = mp3s();
    ASSERT_EQ(songs.size(), 2) << songs.join(u' ').toStdString() << log.toStdString();
    EXPECT_NEAR(duration(songs[0]), 6, 0.5);
    EXPECT_NEAR(duration(songs[1]), 8, 0.5);
    EXPECT_EQ(QDir(path(QStringLiteral("temp"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("sonvale")});
}

// An encoder found only in the program folder is offered and also found by the jobs: every
// song is encoded. PATH holds the system's programs but lame.
TEST_F(RecorderRun, EncoderOnlyInTheProgramFolderEncodesEverySong) {
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (lame.isEmpty()) GTEST_SKIP() << "lame missing";
    ProgramFolder program;
    ASSERT_TRUE(MakeShippedProgramFolder(program));
    const QString programFolder = QFileInfo(program.program()).absolutePath();
    ASSERT_TRUE(QFile::link(lame, programFolder + QStringLiteral("/lame")));
    const QString tools = path(QStringLiteral("tools"));
    QDir().mkpath(tools);
    const QString lameFolder = QFileInfo(lame).absolutePath();
    for (const QString &name : QDir(lameFolder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (name != QLatin1String("lame")) {
            ASSERT_TRUE(QFile::link(lameFolder + u'/' + name, tools + u'/' + name)) << name.toStdString();
        }
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), tools);
    ASSERT_TRUE(run(program.program(), {{3, 0}, {6, 440}, {3, 0}, {8, 550}, {3, 0}},
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.25"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    90, env))
        << "the recorder did not quit by itself";
    const QString log = dailyLog();
    EXPECT_FALSE(log.contains(QStringLiteral("\tERROR\t"))) << log.toStdString();
    const QStringList songs = mp3s();
    ASSERT_EQ(songs.size(), 2) << songs.join(u' ').toStdString() << log.toStdString();
    EXPECT_NEAR(duration(songs[0]), 6, 0.5);
    EXPECT_NEAR(duration(songs[1]), 8, 0.5);
}

// An encoder that fails leaves the song's WAV, as the log says; clearing the temporary folder
// at the end keeps it for the user.
TEST_F(RecorderRun, WavKeptAfterAFailedEncodingStaysWhenTheTemporaryFolderIsCleared) {
    ProgramFolder program;
    ASSERT_TRUE(MakeShippedProgramFolder(program));
    const QString fixedIni = QFileInfo(program.program()).absolutePath() + QStringLiteral("/SonvaleFix.ini");
    QFile::setPermissions(fixedIni, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(ini::WriteString(fixedIni, QStringLiteral("Encode"), QStringLiteral("MP3"),
                                 QStringLiteral("false\\r\\n")));
    setIni("Options", "DelTemp", QStringLiteral("1"));
    setIni("Options", "DelTempFolder", QStringLiteral("1"));
    ASSERT_TRUE(run(program.program(), {{3, 0}, {6, 440}, {3, 0}},
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.1"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    60, {}, 2))
        << "the recorder did not quit by itself";
    const QString log = dailyLog();
    const QStringList left =
        QDir(path(QStringLiteral("temp/sonvale"))).entryList({QStringLiteral("*.wav")}, QDir::Files);
    ASSERT_EQ(left.size(), 1) << log.toStdString();
    const QString wav = path(QStringLiteral("temp/sonvale/")) + left[0];
    EXPECT_TRUE(log.contains(QStringLiteral("kept ") + wav)) << log.toStdString();
    EXPECT_NEAR(DurationOf(wav), 6, 0.5);
    EXPECT_TRUE(mp3s().isEmpty());
}

// An encoder on the PATH that fails after writing part of the song, and one that stops early
// and exits 0: neither leaves a file in the music folder; the WAV stays and the ERROR names it
// (in German when the user chose German).
TEST_F(RecorderRun, AFailedEncodingLeavesNoFileInTheMusicFolder) {
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (lame.isEmpty()) GTEST_SKIP() << "lame missing";
    const struct {
        const char *what;
        QByteArray script;
        const char *detail;
        const char *language = "english";
    } encoders[] = {
        {"exits 1 after 20,000 bytes",
         "for a; do last=$a; done\nhead -c 20000 /dev/zero >\"$last\"\nexit 1\n", "\texit code 1\tkept "},
        {"exits 1 after 20,000 bytes, in German",
         "for a; do last=$a; done\nhead -c 20000 /dev/zero >\"$last\"\nexit 1\n",
         "\tExitcode 1\tbehalten: ", "deutsch"},
        {"encodes two seconds only",
         "for a; do shift; case \"$a\" in *.wav) head -c 352844 -- \"$a\" >\"$a.part\"; a=\"$a.part\";; "
         "esac; "
         "set -- \"$@\" \"$a\"; done\n\"" +
             QFile::encodeName(lame) + "\" \"$@\"\n",
         ", the encoded file is not as long as the recording\tkept "},
    };
    const QString bin = path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), bin + u':' + qEnvironmentVariable("PATH"));
    for (const auto &e : encoders) {
        SCOPED_TRACE(e.what);
        QFile f(bin + QStringLiteral("/lame"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + e.script);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        QDir(path(QStringLiteral("temp/sonvale"))).removeRecursively();
        QDir(path(QStringLiteral("log"))).removeRecursively();
        setIni("General", "Language", QLatin1String(e.language));
        ASSERT_TRUE(run(QStringLiteral(SONVALE_RECORDER), {{3, 0}, {6, 440}, {3, 0}},
                        {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.1"),
                         QStringLiteral("-quit"), QStringLiteral("-dontask")},
                        60, env, 2))
            << "the recorder did not quit by itself";
        const QString log = dailyLog();
        EXPECT_TRUE(QDir(path(QStringLiteral("music"))).isEmpty())
            << QDir(path(QStringLiteral("music"))).entryList().join(u' ').toStdString();
        const QStringList left =
            QDir(path(QStringLiteral("temp/sonvale"))).entryList({QStringLiteral("*.wav")}, QDir::Files);
        ASSERT_EQ(left.size(), 1) << log.toStdString();
        const QString wav = path(QStringLiteral("temp/sonvale/")) + left[0];
        EXPECT_NEAR(DurationOf(wav), 6, 0.5);
        EXPECT_EQ(log.count(QStringLiteral("\tERROR\t")), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(e.detail) + wav)) << log.toStdString();
        if (QLatin1String(e.language) != QLatin1String("english"))
            EXPECT_FALSE(log.contains(QLatin1String("exit code"))) << log.toStdString();
    }
}

// Recording armed with "-auto" during the pause the file starts with keeps the song after it.
// The stream then stays silent: the countdown runs out in that silence, which no song end
// follows, and the program ends by itself once the song is encoded.
TEST_F(RecorderRun, SongAfterAnArmingPauseIsKeptAndTimeRunningOutInSilenceEndsTheRun) {
    // One silent buffer is a pause: the file's first buffer already starts one.
    setIni("NoStationData", "LengthOfPause", QStringLiteral("50"));
    ASSERT_TRUE(run(QStringLiteral(SONVALE_RECORDER), {{2, 0}, {8, 550}, {2, 0}},
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.25"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    60))
        << "the recorder did not quit by itself";
    const QStringList songs = mp3s();
    ASSERT_EQ(songs.size(), 1) << songs.join(u' ').toStdString() << dailyLog().toStdString();
    EXPECT_NEAR(duration(songs[0]), 8, 0.5);
}

// A long blacklist from the user's log folder is in force from the start, as is the white
// list; with AutoExclude each recorded song joins the blacklist, and every old line stays.
TEST_F(RecorderRun, RecordedSongsJoinTheBlacklistAndEveryOldEntryStays) {
    QByteArray exclude;
    for (int i = 1; i <= 400; ++i) exclude += QStringLiteral("Artist %1 - Title [%1] #?\r\n").arg(i).toUtf8();
    exclude += "Banned*\r\nÄrger über alles\r\n";
    const auto writeFile = [&](const char *name, const QByteArray &bytes) {
        QFile f(path(QStringLiteral("log/")) + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    writeFile("Exclude.txt", exclude);
    writeFile("Include.txt", "Banned - Live*\r\n");
    QFile names(path(QStringLiteral("names.txt")));
    ASSERT_TRUE(names.open(QIODevice::WriteOnly));
    names.write("Kept\tOne #1\nBanned\tTwo\nBanned\tLive Three\n");
    names.close();
    setIni("Options", "AutoExclude", QStringLiteral("1"));
    setIni("Test Radio", "LengthOfPause", QStringLiteral("500"));
    setIni("Test Radio", "IgnoreShortSongs", QStringLiteral("3"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("SONVALE_TEST_SONG_NAMES"), names.fileName());

    ASSERT_TRUE(run(QStringLiteral(SONVALE_NAMED_SONGS_RECORDER),
                    {{2, 0}, {7, 440}, {2, 0}, {7, 550}, {2, 0}, {9, 660}, {3, 0}},
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.25"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    90, env))
        << "the recorder did not quit by itself";

    // The second song is on the blacklist; the third too, but the white list wins.
    EXPECT_EQ(mp3s(),
              (QStringList{QStringLiteral("Banned - Live Three.mp3"), QStringLiteral("Kept - One #1.mp3")}))
        << dailyLog().toStdString();
    QFile after(path(QStringLiteral("log/Exclude.txt")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(after.readAll()),
              QString::fromUtf8(exclude) + QStringLiteral("Kept - One [#]1\r\nBanned - Live Three\r\n"));
}

// The largest absolute sample in the data chunk of a 16-bit PCM WAV; -1 when unreadable.
int PeakOf(const QString &wav) {
    QFile f(wav);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const auto size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (bytes.mid(at, 4) == "data") {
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

// The mixer settings stored for no source are applied: the file device at half volume records
// its full-scale songs at half the level, and a sound-server source (mixer 1, after the file)
// takes its stored volume while the recorder runs. At exit both are back where they were.
TEST_F(RecorderRun, StoredMixerVolumeOfHalfRecordsAtHalfTheLevelAndTheMixersAreBackAtExit) {
    testing_support::PrivateSoundServer server;
    if (!server.Start()) GTEST_SKIP() << "no private sound server: " << server.Why().toStdString();
    const QString monitor = QStringLiteral("testsink.monitor");
    const QList<int> before = server.SourceVolumes(monitor);
    ASSERT_EQ(before, (QList<int>{65536, 65536}));
    setIni("Options", "Encoder", QStringLiteral("0"));
    setIni("Mixer", "AutoUpdate", QStringLiteral("1"));
    setIni("Mixer", "InputDevice", QStringLiteral("0"));
    setIni("Mixer", "C000000", QStringLiteral("32768"));
    setIni("Mixer", "C010000", QStringLiteral("20000"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(server.Address()));

    std::atomic<bool> done{false};
    std::atomic<int> lowest{65536};
    std::thread watch([&] {
        while (!done) {
            const QList<int> now = server.SourceVolumes(monitor);
            if (!now.isEmpty() && now[0] < lowest) lowest = now[0];
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    const bool ended =
        run(QStringLiteral(SONVALE_RECORDER), {{2, 0}, {8, 440, 32767}, {2, 0}, {12, 660, 32767}, {3, 0}},
            {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.25"),
             QStringLiteral("-quit"), QStringLiteral("-dontask")},
            90, env);
    done = true;
    watch.join();
    ASSERT_TRUE(ended) << "the recorder did not quit by itself";

    EXPECT_EQ(lowest.load(), 20000);
    EXPECT_EQ(server.SourceVolumes(monitor), before);
    EXPECT_EQ(server.SinkVolumes(QStringLiteral("testsink")), (QList<int>{65536, 65536}));
    const QDir music(path(QStringLiteral("music")));
    const QStringList songs = music.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    ASSERT_EQ(songs.size(), 2) << songs.join(u' ').toStdString() << dailyLog().toStdString();
    for (const QString &song : songs) {
        SCOPED_TRACE(song.toStdString());
        const int peak = PeakOf(music.filePath(song));
        ASSERT_GT(peak, 0);
        EXPECT_NEAR(20 * std::log10(peak / 32767.0), 20 * std::log10(0.5), 0.5);
    }
}

} // namespace
