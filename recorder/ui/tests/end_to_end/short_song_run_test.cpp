// The real recorder keeps each short song's own name and tags: a song shorter than the wait
// for its cut and its encoder together gets the data that were in force when it began,
// whether songs end at media-data changes or at pauses, and a title shown for a moment
// before the song's own (a page that changes twice in a pause) never shifts the songs after
// it. A fixture desktop shows a station page whose song changes in the middle of each gap,
// at that moment of the programme the recorder hears; every song is a tone of its own, so
// the sound of each file tells which song it holds. Runs in real time (about a minute a case).
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QDirIterator>
#include <QThread>

#include <csignal>

#include <map>

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace e2e;

constexpr double kLeadIn = 12; // the song playing at start, never recorded
constexpr double kGap = 3;     // digital silence between songs; the page changes in its middle

double ToneOf(int song) {
    return 330 + 80 * song;
}

QByteArray StationPage(const QString &artist, const QString &title) {
    return QStringLiteral("<html><head><title>Radio Eins | Live</title></head><body>"
                          "<span id=\"artist\">%1</span><span id=\"title\">%2</span></body></html>")
        .arg(artist, title)
        .toUtf8();
}

QByteArray StationPage(int k) {
    return StationPage(QStringLiteral("A%1").arg(k), QStringLiteral("T%1").arg(k));
}

struct ShortCase {
    const char *name;
    int mode;                  // EndOfSongDetection: 0 pauses, 1 media data
    std::vector<double> songs; // seconds of each song after the lead-in
    int after;                 // EndOfSongThreshold1: the search window after the mark, ms
    int ignoreShort = 5;       // IgnoreShortSongs, s
    // The song before which the page shows an interim title 1.0 s into the gap and the
    // song's own 1.2 s later, so that a once-a-second look sees both (0: none).
    int interimBefore = 0;
    // After each page change the recorder is stopped this long, as a machine too busy to run
    // it leaves it: it sees the change that much later in the programme (0: never).
    int stoppedMs = 0;
};

std::ostream &operator<<(std::ostream &os, const ShortCase &c) {
    return os << c.name;
}

class ShortSongRun : public ::testing::TestWithParam<ShortCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folders.valid());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("desktop"))));
        ASSERT_TRUE(program.make(e2e::kRadioEinsStation));
    }
    QString path(const QString &sub) const { return folders.path(sub); }

    // When the gap before song k (1-based; songs + 1: the gap after the last) begins, in
    // seconds of the WAV.
    static double gapBefore(const ShortCase &c, int k) {
        double t = kLeadIn;
        for (int i = 1; i < k; ++i) t += kGap + c.songs[std::size_t(i - 1)];
        return t;
    }
    // The pages shown in the gap before song k: when (seconds of the WAV) and what.
    static std::vector<std::pair<double, QByteArray>> pagesBefore(const ShortCase &c, int k) {
        if (k == c.interimBefore)
            return {{gapBefore(c, k) + 1.0, StationPage(QStringLiteral("Interim Artist"),
                                                        QStringLiteral("Interim Song"))},
                    {gapBefore(c, k) + 2.2, StationPage(k)}};
        return {{gapBefore(c, k) + kGap / 2, StationPage(k)}};
    }

    void run(const ShortCase &c) {
        const int songs = int(c.songs.size());
        std::vector<Stretch> programme{{kLeadIn, ToneOf(0)}};
        for (int k = 1; k <= songs; ++k)
            programme.insert(programme.end(), {{kGap, 0}, {c.songs[std::size_t(k - 1)], ToneOf(k)}});
        programme.push_back({30, 0});
        const QString wav = path(QStringLiteral("songs.wav"));
        ASSERT_TRUE(WriteWav(wav, programme));
        folders.writeUserIni({
            {"Options", "Encoder", QStringLiteral("0")},
            {"Options", "UseMusicSubfolder", QStringLiteral("0")},
            {"DoNotChange", "EncodeDelay", QStringLiteral("5000")},
            {"Radio Eins", "EndOfSongDetection", QString::number(c.mode)},
            {"Radio Eins", "EndOfSongThreshold1", QString::number(c.after)},
            {"Radio Eins", "LengthOfPause", QStringLiteral("500")},
            {"Radio Eins", "IgnoreShortSongs", QString::number(c.ignoreShort)},
        });
        const QString desktop = path(QStringLiteral("desktop"));
        WriteAtomically(desktop + QStringLiteral("/windows.ini"),
                        "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
                        "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                        "URL=http://radio.test/live\n");
        WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(0));
        QProcessEnvironment env = folders.environment(wav);
        env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);

        // Recording begins in the gap before the first song; the time runs out in the middle
        // of the last song, which ends at the last change (or pause).
        // The recorder's clock does not count the seconds it was stopped.
        double stopped = 0;
        for (int k = 1; k <= songs; ++k) stopped += c.stoppedMs / 1000.0 * double(pagesBefore(c, k).size());
        const double minutes =
            (gapBefore(c, songs) + kGap + c.songs.back() / 2 - gapBefore(c, 1) - stopped) / 60.0;
        QProcess recorder;
        StartRecorder(recorder, program.program(), env, folders,
                      {QStringLiteral("-auto"), QStringLiteral("-time"), QString::number(minutes, 'f', 2),
                       QStringLiteral("-quit"), QStringLiteral("-dontask")});
        ASSERT_TRUE(recorder.waitForStarted(10000));
        // Each page appears at its moment of the programme that the recorder hears.
        for (int k = 1; k <= songs + 1; ++k) {
            for (const auto &[when, page] : pagesBefore(c, k)) {
                if (!WaitForProgramme(recorder, wav, when)) break;
                WriteAtomically(desktop + QStringLiteral("/station.html"), page);
                if (c.stoppedMs > 0 && ::kill(pid_t(recorder.processId()), SIGSTOP) == 0) {
                    QThread::msleep(c.stoppedMs);
                    ::kill(pid_t(recorder.processId()), SIGCONT);
                }
            }
        }
        if (recorder.state() == QProcess::Running)
            ASSERT_TRUE(WaitForQuit(recorder, 120000)) << "the recorder did not quit by itself\n"
                                                       << folders.logText().toStdString();
        EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(recorder.exitCode(), 0);
    }

    QStringList songFiles() const {
        return e2e::WavsUnder(path(QStringLiteral("music")));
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
        for (int i = 0; i <= int(c.songs.size()); ++i)
            if (std::abs(sound.lowest - ToneOf(i)) < 6 && std::abs(sound.highest - ToneOf(i)) < 6) k = i;
        ASSERT_GE(k, 1) << "tones " << sound.lowest << ".." << sound.highest << " Hz\n" << log.toStdString();
        EXPECT_FALSE(bySound.count(k)) << "song " << k << " twice";
        bySound[k] = file;
        EXPECT_NEAR(sound.toneSeconds, c.songs[std::size_t(k - 1)], 0.3);
        EXPECT_EQ(QFileInfo(file).completeBaseName(), QStringLiteral("A%1 - T%1").arg(k));
        EXPECT_EQ(Tag(file, "artist"), QStringLiteral("A%1").arg(k));
        EXPECT_EQ(Tag(file, "title"), QStringLiteral("T%1").arg(k));
    }
    // Recording begins with the first song after the lead-in.
    const int first = 1;
    std::vector<int> kept, expected;
    for (const auto &[k, file] : bySound) kept.push_back(k);
    for (int k = first; k <= int(c.songs.size()); ++k) expected.push_back(k);
    EXPECT_EQ(kept, expected) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("overrun"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\tEND ")));
}

// Songs cut at a fixed time with the search window copied into both songs: a quit right
// after a cut's mark ends the song before with everything captured until then, and keeps
// no song made of the window that song already holds.
TEST(FixedTimeRun, QuitRightAfterAMarkKeepsNoSongOfAudioInTheSongBefore) {
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    folders.writeUserIni({
        {"Options", "Encoder", QStringLiteral("0")},
        {"Options", "EncodeOffline", QStringLiteral("1")},
        {"NoStationData", "EndOfSongDetection", QStringLiteral("2")},
        {"NoStationData", "EndOfSongTimer", QStringLiteral("10")},
        {"NoStationData", "EndOfSongThreshold0", QStringLiteral("3000")},
        {"NoStationData", "EndOfSongThreshold1", QStringLiteral("8000")},
        {"NoStationData", "DuplicatepartOfSong", QStringLiteral("1")},
        {"NoStationData", "IgnoreShortSongs", QStringLiteral("3")},
    });
    // One long song: a tone that glides, so that every moment of it sounds different.
    std::vector<Stretch> programme;
    for (int k = 0; k < 120; ++k) programme.push_back({0.5, 300.0 + 5 * k});
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    ASSERT_TRUE(WriteWav(wav, programme));
    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), folders.environment(wav), folders,
                  {QStringLiteral("-auto"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));

    // The first kept song's file opens at the first cut, 8 s after the first mark; its cut
    // (and the next song's file) comes 8 s after the second mark, 2 s before the third.
    const QString recording = folders.path(QStringLiteral("temp/sonvale"));
    const auto wavs = [&] {
        return QDir(recording).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    };
    while (recorder.state() == QProcess::Running && wavs().size() < 2) recorder.waitForFinished(50);
    ASSERT_EQ(wavs().size(), 2) << folders.logText().toStdString();
    // The quit comes between the third mark and its cut: 1-3 s after the mark.
    const double at = ProgrammeSeconds(recorder.processId(), wav);
    ASSERT_TRUE(WaitForProgramme(recorder, wav, at + 3.0));
    ASSERT_EQ(::kill(pid_t(recorder.processId()), SIGTERM), 0);
    ASSERT_TRUE(WaitForQuit(recorder, 30000)) << "the recorder did not end on the signal";
    EXPECT_EQ(recorder.exitCode(), 0);
    const QString log = folders.logText();
    const QStringList kept = wavs();
    ASSERT_EQ(kept.size(), 2) << log.toStdString();
    // The second song runs until the quit: it holds the tone of the last second before it.
    const Sound last = SoundOf(recording + u'/' + kept[1]);
    EXPECT_GE(last.highest, 300.0 + 5 * (2 * (at + 3.0) - 3)) << log.toStdString();
}

std::string CaseName(const ::testing::TestParamInfo<ShortCase> &info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Songs, ShortSongRun,
                         ::testing::Values(ShortCase{"MediaData7sWindow5s", 1, {7, 7, 7, 7, 7, 7}, 5000},
                                           ShortCase{"MediaData10sWindow8s", 1, {10, 10, 10, 10, 10}, 8000},
                                           ShortCase{"Pauses7s", 0, {7, 7, 7, 7, 7, 7}, 3000},
                                           ShortCase{"MediaData2To10s", 1, {10, 2, 10, 2, 6, 10}, 3000, 1},
                                           ShortCase{"Pauses2To10s", 0, {10, 2, 10, 2, 6, 10}, 3000, 1},
                                           ShortCase{"PausesTitleTwiceInAGap", 0, {10, 2, 10, 10, 10, 20},
                                                     3000, 1, 4},
                                           ShortCase{"MediaDataTitleTwiceInAGap", 1,
                                                     {10, 2, 10, 10, 10, 20}, 3000, 1, 4},
                                           ShortCase{"MediaDataSeenLate", 1, {10, 2, 10, 2, 6, 30}, 3000, 1, 0, 1500}),
                         CaseName);

} // namespace
