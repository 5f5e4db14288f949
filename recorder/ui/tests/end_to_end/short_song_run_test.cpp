// The real recorder keeps each short song's own name and tags: a song shorter than the wait
// for its cut and its encoder together gets the data that were in force when it began,
// whether songs end at media-data changes or at pauses. A fixture desktop shows a station
// page whose song changes in the middle of each gap; every song is a tone of its own, so the
// sound of each file tells which song it holds. Runs in real time (about a minute a case).
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QDirIterator>
#include <QElapsedTimer>

#include <map>

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace e2e;

constexpr double kLeadIn = 12; // the song playing at start, never recorded
constexpr double kGap = 3;     // digital silence between songs; the page changes in its middle

const QByteArray kStationDefinition = R"([- Radio Eins]
Name=Radio Eins
Window&Doc=SonvaleTestBrowser;* - Radio Eins;Radio Eins*;http://radio.test/*
Station=-1;;^(.*?) *\|
Artist=-4;artist
Title=-4;title
)";

double ToneOf(int song) {
    return 330 + 80 * song;
}

QByteArray StationPage(int k) {
    return QStringLiteral("<html><head><title>Radio Eins | Live</title></head><body>"
                          "<span id=\"artist\">A%1</span><span id=\"title\">T%1</span></body></html>")
        .arg(k)
        .toUtf8();
}

struct ShortCase {
    const char *name;
    int mode;    // EndOfSongDetection: 0 pauses, 1 media data
    double song; // seconds of every song after the lead-in
    int after;   // EndOfSongThreshold1: the search window after the mark, ms
    int songs;   // songs after the lead-in
};

std::ostream &operator<<(std::ostream &os, const ShortCase &c) {
    return os << c.name;
}

class ShortSongRun : public ::testing::TestWithParam<ShortCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.valid());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("desktop"))));
        ASSERT_TRUE(program.make(kStationDefinition));
    }
    QString path(const QString &sub) const { return folders.path(sub); }

    // When the page changes from song k to song k + 1, in seconds of the WAV.
    double changeAt(const ShortCase &c, int k) const { return kLeadIn + kGap / 2 + k * (kGap + c.song); }

    void run(const ShortCase &c) {
        std::vector<Stretch> programme{{kLeadIn, ToneOf(0)}};
        for (int k = 1; k <= c.songs; ++k)
            programme.insert(programme.end(), {{kGap, 0}, {c.song, ToneOf(k)}});
        programme.push_back({30, 0});
        ASSERT_TRUE(WriteWav(path(QStringLiteral("songs.wav")), programme));
        folders.writeUserIni({
            {"Options", "Encoder", QStringLiteral("0")},
            {"Options", "UseMusicSubfolder", QStringLiteral("0")},
            {"DoNotChange", "EncodeDelay", QStringLiteral("5000")},
            {"Radio Eins", "EndOfSongDetection", QString::number(c.mode)},
            {"Radio Eins", "EndOfSongThreshold1", QString::number(c.after)},
            {"Radio Eins", "LengthOfPause", QStringLiteral("500")},
            {"Radio Eins", "IgnoreShortSongs", QStringLiteral("5")},
        });
        const QString desktop = path(QStringLiteral("desktop"));
        WriteAtomically(desktop + QStringLiteral("/windows.ini"),
                        "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
                        "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                        "URL=http://radio.test/live\n");
        WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(0));
        QProcessEnvironment env = folders.environment(path(QStringLiteral("songs.wav")));
        env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);

        // The time runs out about the last song, which ends at the last change (or pause).
        const double minutes = (c.songs - 0.5) * (kGap + c.song) / 60.0;
        QProcess recorder;
        StartRecorder(recorder, program.program(), env, folders,
                      {QStringLiteral("-auto"), QStringLiteral("-time"), QString::number(minutes, 'f', 2),
                       QStringLiteral("-quit"), QStringLiteral("-dontask")});
        ASSERT_TRUE(recorder.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        // The file device begins to play with the start-up tick, about two seconds in.
        for (int k = 0; k <= c.songs; ++k) {
            const double when = 2 + changeAt(c, k);
            while (clock.elapsed() < qint64(when * 1000) && recorder.state() == QProcess::Running)
                recorder.waitForFinished(50);
            if (recorder.state() != QProcess::Running) break;
            WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(k + 1));
        }
        if (recorder.state() == QProcess::Running)
            ASSERT_TRUE(WaitForQuit(recorder, 120000)) << "the recorder did not quit by itself\n"
                                                       << folders.logText().toStdString();
        EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(recorder.exitCode(), 0);
    }

    QStringList songFiles() const {
        QStringList out;
        QDirIterator it(path(QStringLiteral("music")), {QStringLiteral("*.wav")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next();
        out.sort();
        return out;
    }

    RunFolders folders;
    ProgramFolder program;
};

TEST_P(ShortSongRun, EveryShortSongKeepsItsOwnNameTagsAndSound) {
    const ShortCase c = GetParam();
    run(c);
    const QString log = folders.logText();
    std::map<int, QString> bySound;
    for (const QString &file : songFiles()) {
        SCOPED_TRACE(file.toStdString());
        const Sound sound = SoundOf(file);
        int k = -1;
        for (int i = 0; i <= c.songs; ++i)
            if (std::abs(sound.lowest - ToneOf(i)) < 6 && std::abs(sound.highest - ToneOf(i)) < 6) k = i;
        ASSERT_GE(k, 1) << "tones " << sound.lowest << ".." << sound.highest << " Hz\n" << log.toStdString();
        EXPECT_FALSE(bySound.count(k)) << "song " << k << " twice";
        bySound[k] = file;
        EXPECT_NEAR(sound.toneSeconds, c.song, 0.3);
        EXPECT_EQ(QFileInfo(file).completeBaseName(), QStringLiteral("A%1 - T%1").arg(k));
        EXPECT_EQ(Tag(file, "artist"), QStringLiteral("A%1").arg(k));
        EXPECT_EQ(Tag(file, "title"), QStringLiteral("T%1").arg(k));
    }
    // Recording begins with the first song after the lead-in.
    const int first = 1;
    std::vector<int> kept, expected;
    for (const auto &[k, file] : bySound) kept.push_back(k);
    for (int k = first; k <= c.songs; ++k) expected.push_back(k);
    EXPECT_EQ(kept, expected) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("overrun"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND ")));
}

std::string CaseName(const ::testing::TestParamInfo<ShortCase> &info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Songs, ShortSongRun,
                         ::testing::Values(ShortCase{"MediaData7sWindow5s", 1, 7, 5000, 6},
                                           ShortCase{"MediaData10sWindow8s", 1, 10, 8000, 5},
                                           ShortCase{"Pauses7s", 0, 7, 3000, 6}),
                         CaseName);

} // namespace
