// The real recorder cuts songs where the media data change and at fixed times: each song's
// file gets its own name, tags and sound whatever the encode delay and the search windows.
// A fixture desktop shows a station page whose song changes in the middle of each gap;
// every song is a tone of its own, so the sound of each file tells which song it holds.
// Runs in real time: the file device plays at the pace of the audio (about two minutes).
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QDirIterator>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <map>

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace e2e;

constexpr double kLeadIn = 14;   // the song playing at start, never recorded
constexpr double kSong = 14;     // every song after it
constexpr double kGap = 4;       // digital silence between songs; the page changes in its middle
constexpr int kSongs = 6;        // songs after the lead-in; the last one only fills the time

const char *const kArtists[] = {"Zed", "Ann", "Bob", "Cid", "Dan", "Eve", "Fay"};
const char *const kTitles[] = {"Zero", "First", "Second", "Third", "Fourth", "Fifth", "Sixth"};

double ToneOf(int song) {
    return 330 + 110 * song;
}

// When the page changes from song k to song k + 1, in seconds of the WAV.
double ChangeAt(int k) {
    return kLeadIn + kGap / 2 + k * (kGap + kSong);
}

std::vector<Stretch> CutProgramme() {
    std::vector<Stretch> p{{kLeadIn, ToneOf(0)}};
    for (int k = 1; k <= kSongs; ++k) p.insert(p.end(), {{kGap, 0}, {kSong, ToneOf(k)}});
    p.push_back({kGap, 0});
    return p;
}

QString SongName(int k) {
    return QStringLiteral("%1 - %2").arg(QLatin1String(kArtists[k]), QLatin1String(kTitles[k]));
}

QByteArray StationPage(int k) {
    return QStringLiteral("<html><head><title>Radio Eins | Live</title></head><body>"
                          "<span id=\"artist\">%1</span><span id=\"title\">%2</span></body></html>")
        .arg(QLatin1String(kArtists[k]), QLatin1String(kTitles[k]))
        .toUtf8();
}

struct CutCase {
    const char *name;
    int mode;          // EndOfSongDetection: 1 media data, 2 fixed time
    int encodeDelay;   // ms
    int before, after; // search window around the mark, ms
    bool excludeCid;   // the exclude list holds "Cid*"
};

std::ostream &operator<<(std::ostream &os, const CutCase &c) {
    return os << c.name;
}

class SongCutRun : public ::testing::TestWithParam<CutCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.valid());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("desktop"))));
        ASSERT_TRUE(program.make(e2e::kRadioEinsStation));
        ASSERT_TRUE(WriteWav(path(QStringLiteral("songs.wav")), CutProgramme()));
    }
    QString path(const QString &sub) const { return folders.path(sub); }

    void writeIni(const CutCase &c) {
        folders.writeUserIni({
            {"Options", "Encoder", QStringLiteral("0")},
            {"Options", "UseMusicSubfolder", QStringLiteral("0")},
            {"DoNotChange", "EncodeDelay", QString::number(c.encodeDelay)},
            {"Radio Eins", "EndOfSongDetection", QString::number(c.mode)},
            {"Radio Eins", "EndOfSongThreshold0", QString::number(c.before)},
            {"Radio Eins", "EndOfSongThreshold1", QString::number(c.after)},
            {"Radio Eins", "EndOfSongTimer", QString::number(int(kGap + kSong))},
            {"Radio Eins", "IgnoreShortSongs", QStringLiteral("5")},
        });
        if (c.excludeCid) {
            QFile list(path(QStringLiteral("log/Exclude.txt")));
            ASSERT_TRUE(list.open(QIODevice::WriteOnly));
            list.write("Cid*\r\n");
        }
    }

    // Runs the recorder for about a minute of recording; the page follows the songs.
    void run() {
        const QString desktop = path(QStringLiteral("desktop"));
        WriteAtomically(desktop + QStringLiteral("/windows.ini"),
                        "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
                        "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                        "URL=http://radio.test/live\n");
        WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(0));
        QProcessEnvironment env = folders.environment(path(QStringLiteral("songs.wav")));
        env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);

        QProcess recorder;
        StartRecorder(recorder, program.program(), env, folders,
                      {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("1"),
                       QStringLiteral("-quit"), QStringLiteral("-dontask")});
        ASSERT_TRUE(recorder.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        // Each page at its moment of the programme the recorder hears, however late it runs.
        const QString wav = path(QStringLiteral("songs.wav"));
        for (int k = 0; k < kSongs; ++k) {
            if (!WaitForProgramme(recorder, wav, ChangeAt(k))) break;
            WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(k + 1));
            timeline += QStringLiteral("song %1 shown at %2 s\n").arg(k + 1).arg(clock.elapsed() / 1000.0);
        }
        if (recorder.state() == QProcess::Running)
            ASSERT_TRUE(WaitForQuit(recorder, 120000)) << "the recorder did not quit by itself";
        timeline += QStringLiteral("ended at %1 s\n").arg(clock.elapsed() / 1000.0);
        EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(recorder.exitCode(), 0);
    }

    // Every WAV under the music folder.
    QStringList songFiles() const {
        return e2e::WavsUnder(path(QStringLiteral("music")));
    }

    // The song of the programme whose tone the file holds (-1: none or a mix).
    static int SongOfSound(const Sound &s) {
        for (int k = 0; k <= kSongs; ++k)
            if (std::abs(s.lowest - ToneOf(k)) < 6 && std::abs(s.highest - ToneOf(k)) < 6) return k;
        return -1;
    }

    RunFolders folders;
    ProgramFolder program;
    QString timeline; // when the test saw and did what, for failure messages
};

// Media data: songs 1 to 4 are recorded (the time runs out during song 4); with Cid on the
// exclude list song 3 is left out and the recording waits for song 4, so it also keeps song 5.
class MediaDataCutRun : public SongCutRun {};
class FixedTimeCutRun : public SongCutRun {};

TEST_P(MediaDataCutRun, EverySongKeepsItsOwnNameTagsAndSound) {
    const CutCase c = GetParam();
    writeIni(c);
    run();
    const QString log = folders.logText() + timeline;

    std::map<int, QString> bySound;
    for (const QString &file : songFiles()) {
        SCOPED_TRACE(file.toStdString());
        const Sound sound = SoundOf(file);
        const int k = SongOfSound(sound);
        ASSERT_GE(k, 1) << "tones " << sound.lowest << ".." << sound.highest << " Hz\n" << log.toStdString();
        EXPECT_FALSE(bySound.count(k)) << "song " << k << " twice";
        bySound[k] = file;
        EXPECT_NEAR(sound.toneSeconds, kSong, 0.3);
        EXPECT_EQ(Tag(file, "artist"), QLatin1String(kArtists[k]));
        EXPECT_EQ(Tag(file, "title"), QLatin1String(kTitles[k]));
        EXPECT_EQ(QFileInfo(file).completeBaseName(), SongName(k));
    }
    std::vector<int> kept;
    for (const auto &[k, file] : bySound) kept.push_back(k);
    const std::vector<int> expected =
        c.excludeCid ? std::vector<int>{1, 2, 4, 5} : std::vector<int>{1, 2, 3, 4};
    EXPECT_EQ(kept, expected) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("overrun"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND ")));
}

// Fixed time: a part every 18 s, as long as a song with its gap, so each part holds one
// change of the page wherever the parts begin. Each part keeps the title that changed in it:
// the titles of the parts follow the songs one by one, none twice, none left out.
TEST_P(FixedTimeCutRun, EveryPartKeepsTheTitleThatBeganInIt) {
    const CutCase c = GetParam();
    writeIni(c);
    run();
    const QString log = folders.logText() + timeline;
    const QStringList files = songFiles(); // time-stamp names: in the order of the parts
    ASSERT_GE(files.size(), 3) << log.toStdString();
    int previous = -1;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString title = Tag(file, "title");
        int k = -1;
        for (int i = 0; i <= kSongs; ++i)
            if (title == QLatin1String(kTitles[i])) k = i;
        ASSERT_GE(k, 1) << title.toStdString() << "\n" << log.toStdString();
        EXPECT_EQ(Tag(file, "artist"), QLatin1String(kArtists[k]));
        if (previous >= 0) EXPECT_EQ(k, previous + 1) << log.toStdString();
        previous = k;
        const double seconds = DurationOf(file);
        EXPECT_GT(seconds, 10) << log.toStdString();
        EXPECT_LT(seconds, 30) << log.toStdString();
    }
    EXPECT_FALSE(log.contains(QStringLiteral("overrun"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND ")));
}

std::string CaseName(const ::testing::TestParamInfo<CutCase> &info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Windows, MediaDataCutRun,
                         ::testing::Values(CutCase{"ShortDelay", 1, 1000, 3000, 3000, false},
                                           CutCase{"LongWindowAfter", 1, 5000, 3000, 8000, false},
                                           CutCase{"Defaults", 1, 5000, 3000, 3000, false},
                                           CutCase{"ShortDelayExcludeList", 1, 1000, 3000, 3000, true}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(Windows, FixedTimeCutRun,
                         ::testing::Values(CutCase{"ShortDelay", 2, 1000, 3000, 5000, false},
                                           CutCase{"LongWindowAfter", 2, 5000, 3000, 8000, false}),
                         CaseName);

} // namespace
