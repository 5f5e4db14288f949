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

const QByteArray kStationDefinition = R"([- Radio Eins]
Name=Radio Eins
Window&Doc=SonvaleTestBrowser;* - Radio Eins;Radio Eins*;http://radio.test/*
Station=-1;;^(.*?) *\|
Artist=-4;artist
Title=-4;title
)";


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
        ASSERT_TRUE(program.make(kStationDefinition));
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

TEST_F(TimerWindowsRun, DontAskTakesOverTheSettingsOfAKnownSourceAndRecordsToTheEnd) {
    writeIni();
    const QProcessEnvironment env = environment(Programme({8, 8, 40}, kGap));
    ASSERT_TRUE(run(env,
                    {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.8"),
                     QStringLiteral("-quit"), QStringLiteral("-dontask")},
                    150))
        << "the recorder did not end by itself\n"
        << folders.logText().toStdString();
    const QString log = folders.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND "))) << log.toStdString();
    // The new source took the known source's settings.
    EXPECT_EQ(ini::GetString(folders.userIni(), QStringLiteral("Radio Eins"),
                             QStringLiteral("SilenceAmplitude"), QString()),
              QStringLiteral("150"));
    const QStringList songs = files("music", "*.wav");
    EXPECT_GE(songs.size(), 2) << log.toStdString();
}

// Nobody answers the dialog: the ticks go on under it, the timed recording runs out, the
// songs are whole and the program ends with the dialog still open.
TEST_F(TimerWindowsRun, TakeOverDialogLeftOpenHoldsNothingUp) {
    writeIni();
    QProcessEnvironment env = environment(Programme({8, 8, 40}, kGap));
    env.insert(QStringLiteral("SONVALE_MESSAGE_LOG"), path(QStringLiteral("messages.log")));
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
