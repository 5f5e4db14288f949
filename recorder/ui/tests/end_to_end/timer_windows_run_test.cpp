// The real recorder meets windows that its timers open: the settings take-over for a new
// source (with "-dontask" it takes its default answer, without it the dialog stays open
// while recording goes on) and the minute check's end of the run when a folder's free space
// cannot be read. Runs in real time: the file device plays at the pace of the audio.
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QDirIterator>
#include <QElapsedTimer>

#include <cstdio>

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace e2e;

constexpr double kGap = 3.0;


void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The audio bytes of a WAV the recorder wrote (its data chunk's size).
qint64 DataBytes(const QString &wav) {
    QFile f(wav);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray head = f.read(44);
    if (head.size() < 44 || !head.startsWith("RIFF") || head.mid(36, 4) != "data") return -1;
    return qFromLittleEndian<quint32>(head.constData() + 40);
}

class TimerWindowsRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.valid());
        ASSERT_TRUE(program.make(e2e::kRadioEinsStation));
        const QString desktop = path(QStringLiteral("desktop"));
        ASSERT_TRUE(QDir().mkpath(desktop));
        WriteFile(desktop + QStringLiteral("/windows.ini"),
                  "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
                  "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                  "URL=http://radio.test/live\n");
        WriteFile(desktop + QStringLiteral("/station.html"),
                  "<html><head><title>Radio Eins | Live</title></head><body>"
                  "<span id=\"artist\">Ann</span><span id=\"title\">First</span></body></html>");
    }
    QString path(const QString &sub) const { return folders.path(sub); }

    // Another source already has settings (its mixer section makes it known); the page's
    // source Radio Eins is new. Songs end at pauses of half a second.
    void writeIni(std::vector<IniKey> extra = {}) {
        std::vector<IniKey> keys = {
            {"Options", "UseMusicSubfolder", QStringLiteral("0")},
            {"Options", "Encoder", QStringLiteral("0")},
            {"NoStationData", "LengthOfPause", QStringLiteral("500")},
            {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")},
            {"Radio Zwei", "LengthOfPause", QStringLiteral("500")},
            {"Radio Zwei", "IgnoreShortSongs", QStringLiteral("3")},
            {"Radio Zwei", "SilenceAmplitude", QStringLiteral("150")},
            {"MixerRadio Zwei", "LevelMultiplier", QStringLiteral("100")},
        };
        keys.insert(keys.end(), extra.begin(), extra.end());
        folders.writeUserIni(keys);
    }

    QProcessEnvironment environment(const std::vector<Stretch> &programme) {
        EXPECT_TRUE(WriteWav(path(QStringLiteral("songs.wav")), programme));
        QProcessEnvironment env = folders.environment(path(QStringLiteral("songs.wav")));
        env.insert(QStringLiteral("SONVALE_DESKTOP"), path(QStringLiteral("desktop")));
        return env;
    }

    // Runs the recorder; false when it did not end by itself in time.
    bool run(const QProcessEnvironment &env, const QStringList &args, int seconds) {
        QProcess recorder;
        StartRecorder(recorder, program.program(), env, folders, args);
        if (!recorder.waitForStarted(10000)) return false;
        if (!WaitForQuit(recorder, seconds * 1000)) return false;
        EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(recorder.exitCode(), 0);
        return true;
    }

    QStringList files(const char *sub, const char *pattern) const {
        QStringList out;
        QDirIterator it(path(QLatin1String(sub)), {QLatin1String(pattern)}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next();
        out.sort();
        return out;
    }

    RunFolders folders;
    ProgramFolder program;
};

// Nobody attends the run, with "-dontask" or with the message log: the take-over dialog is
// answered as Cancel would, without a window: nothing is written for the new source, and the
// recording goes on to the end with the settings in force.
TEST_F(TimerWindowsRun, UnattendedRunsCancelTheTakeOverAndRecordToTheEnd) {
    for (const bool messageLog : {false, true}) {
        SCOPED_TRACE(messageLog ? "message log" : "-dontask");
        writeIni();
        QProcessEnvironment env = environment(Programme({8, 8, 40}, kGap));
        const QString messages = path(QStringLiteral("messages.log"));
        QFile::remove(messages);
        QStringList args = {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.8"),
                            QStringLiteral("-quit")};
        if (messageLog)
            env.insert(QStringLiteral("SONVALE_MESSAGE_LOG"), messages);
        else
            args << QStringLiteral("-dontask");
        ASSERT_TRUE(run(env, args, 150)) << "the recorder did not end by itself\n"
                                         << folders.logText().toStdString();
        const QString log = folders.logText();
        EXPECT_TRUE(log.contains(QStringLiteral("\tEND "))) << log.toStdString();
        EXPECT_FALSE(ini::SectionNames(folders.userIni()).contains(QStringLiteral("Radio Eins")));
        EXPECT_FALSE(ini::SectionNames(folders.userIni()).contains(QStringLiteral("MixerRadio Eins")));
        QFile lines(messages);
        const QString logged =
            lines.open(QIODevice::ReadOnly) ? QString::fromUtf8(lines.readAll()) : QString();
        // The message log names the dialog and its answer buttons (OK and Cancel).
        EXPECT_EQ(logged.contains(QStringLiteral("\t1\tSonvale has found a new source: Radio Eins")),
                  messageLog)
            << logged.toStdString();
        const QStringList songs = files("music", "*.wav");
        EXPECT_GE(songs.size(), 2) << log.toStdString();
        for (const QString &f : files("music", "*.wav")) QFile::remove(f);
        for (const QString &f : QDir(path(QStringLiteral("log"))).entryList({QStringLiteral("*.log")}))
            QFile::remove(path(QStringLiteral("log/")) + f);
    }
}

// Nobody answers the dialog: the ticks go on under it, the timed recording runs out, the
// songs are whole and the program ends with the dialog still open.
TEST_F(TimerWindowsRun, TakeOverDialogLeftOpenHoldsNothingUp) {
    writeIni();
    const QProcessEnvironment env = environment(Programme({8, 8, 40}, kGap));
    ASSERT_TRUE(run(
        env,
        {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.8"), QStringLiteral("-quit")},
        150))
        << "the recorder did not end by itself\n"
        << folders.logText().toStdString();
    const QString log = folders.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND "))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("overrun"))) << log.toStdString();
    // Not answered: the new source has no settings of its own.
    EXPECT_FALSE(ini::SectionNames(folders.userIni()).contains(QStringLiteral("Radio Eins")));
    // The two short songs whole, and the one the time ran out in.
    const QStringList songs = files("music", "*.wav");
    ASSERT_EQ(songs.size(), 3) << log.toStdString();
    int whole = 0;
    for (const QString &song : songs) whole += std::abs(DurationOf(song) - 8) < 0.7 ? 1 : 0;
    EXPECT_EQ(whole, 2) << log.toStdString();
}

// The stored device list no longer matches: the "devices have changed" box opens after the
// start-up tick and nobody closes it. Under it the supervisor goes on: the timed recording
// runs out and every song is kept whole and named, whether songs end at pauses or at
// media-data changes (where the ring must be written each second).
TEST_F(TimerWindowsRun, DeviceChangedBoxLeftOpenHoldsNothingUp) {
    const std::vector<double> songs = {8, 8, 8, 40};
    std::vector<double> gapStarts{0}; // in seconds of the WAV
    for (const double song : songs) gapStarts.push_back(gapStarts.back() + kGap + song);
    const struct {
        const char *name;
        int mode; // EndOfSongDetection
        std::vector<int> kept;
    } cases[] = {{"pauses", 0, {1, 2, 3, 4}}, {"media data", 1, {2, 3, 4}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &f : files("music", "*")) QFile::remove(f);
        folders.writeUserIni({
            {"Options", "UseMusicSubfolder", QStringLiteral("0")},
            {"Options", "Encoder", QStringLiteral("0")},
            {"Mixer", "InputDeviceNames", QStringLiteral("A device unplugged since;")},
            {"Radio Eins", "LengthOfPause", QStringLiteral("500")},
            {"Radio Eins", "IgnoreShortSongs", QStringLiteral("3")},
            {"Radio Eins", "EndOfSongDetection", QString::number(c.mode)},
            {"MixerRadio Eins", "LevelMultiplier", QStringLiteral("100")},
        });
        const QString page = path(QStringLiteral("desktop/station.html"));
        auto showSong = [&](int k) {
            WriteAtomically(page, QStringLiteral("<html><head><title>Radio Eins | Live</title></head><body>"
                                                 "<span id=\"artist\">Artist %1</span>"
                                                 "<span id=\"title\">Title %1</span></body></html>")
                                      .arg(k)
                                      .toUtf8());
        };
        showSong(1);
        const QProcessEnvironment env = environment(Programme(songs, kGap));
        QProcess recorder;
        StartRecorder(
            recorder, program.program(), env, folders,
            {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("1"), QStringLiteral("-quit")});
        ASSERT_TRUE(recorder.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        // Each song is shown in the middle of the gap before it, in the programme the recorder
        // hears, however late it runs.
        const QString wav = path(QStringLiteral("songs.wav"));
        for (std::size_t k = 1; k < gapStarts.size(); ++k) {
            if (!WaitForProgramme(recorder, wav, gapStarts[k] + kGap / 2)) break;
            showSong(int(k) + 1);
        }
        if (recorder.state() == QProcess::Running)
            ASSERT_TRUE(WaitForQuit(recorder, 120000)) << "the recorder did not end by itself\n"
                                                       << folders.logText().toStdString();
        EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(recorder.exitCode(), 0);
        EXPECT_GT(clock.elapsed(), 60000) << "the box stayed open for the whole run";
        const QString log = folders.logText();
        EXPECT_TRUE(log.contains(QStringLiteral("\tINFO\tThe recording devices have changed")))
            << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("overrun"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("\tEND "))) << log.toStdString();
        std::vector<int> kept;
        for (const QString &file : files("music", "*.wav")) {
            SCOPED_TRACE(file.toStdString());
            const Sound sound = SoundOf(file);
            int k = 0;
            for (std::size_t i = 0; i < songs.size(); ++i)
                if (std::abs(sound.lowest - (330 + 110 * double(i))) < 6 &&
                    std::abs(sound.highest - (330 + 110 * double(i))) < 6)
                    k = int(i) + 1;
            ASSERT_GT(k, 0) << sound.lowest << ".." << sound.highest << " Hz\n" << log.toStdString();
            kept.push_back(k);
            EXPECT_EQ(QFileInfo(file).completeBaseName(), QStringLiteral("Artist %1 - Title %1").arg(k));
            EXPECT_NEAR(sound.toneSeconds, songs[std::size_t(k - 1)], 0.3) << log.toStdString();
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, c.kept) << log.toStdString();
        for (const QString &f : QDir(path(QStringLiteral("log"))).entryList({QStringLiteral("*.log")}))
            QFile::remove(path(QStringLiteral("log/")) + f);
    }
}

// A music folder that cannot be made (a file lies where its parent should be): the first
// minute check ends the run, and the shutdown keeps the song in progress.
TEST_F(TimerWindowsRun, UnreadableMusicFolderEndsTheRunAndKeepsTheSongInProgress) {
    WriteFile(path(QStringLiteral("notafolder")), "x");
    writeIni({{"Options", "MusicPath", path(QStringLiteral("notafolder/music"))},
              {"Options", "EncodeOffline", QStringLiteral("1")}});
    const QProcessEnvironment env = environment(Programme({8, 120}, kGap));
    ASSERT_TRUE(run(env, {QStringLiteral("-auto"), QStringLiteral("-dontask")}, 120))
        << "the recorder did not end by itself\n"
        << folders.logText().toStdString();
    const QString log = folders.logText();
    const qsizetype error = log.indexOf(path(QStringLiteral("notafolder/music")));
    ASSERT_GE(error, 0) << log.toStdString();
    EXPECT_TRUE(log.mid(error).contains(QStringLiteral("\tTEMP\t"))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\tEND \r\n"))) << log.toStdString();
    // The first song and the one in progress wait for the offline encoder, the second long.
    const QStringList wavs = files("temp", "*.wav");
    ASSERT_EQ(wavs.size(), 2) << log.toStdString();
    EXPECT_GT(std::max(DataBytes(wavs[0]), DataBytes(wavs[1])), 30 * 176400) << log.toStdString();
}

} // namespace
