// The real recorder names each song by the data shown while its music played: one table of
// programmes (tone songs between pauses) and of what the station page shows when, in both
// modes that end songs at pauses or at media-data changes. Each kept file is told by its
// tone and checked against the name its song must have. Runs in real time (about a minute
// and a half a row); the page follows the programme the recorder hears, however late it is.
// Two rows read the page from a peer on a private session bus: one beside players that never
// answer, one from a peer that always answers later than a poll waits.
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"
#include "tests/support/private_bus.h"
#include "tests/support/qstring_printer.h"

#include <QDirIterator>
#include <QElapsedTimer>

#include <algorithm>
#include <csignal>
#include <map>

namespace {

using namespace e2e;

constexpr double kLeadIn = 6;  // the song playing at the start, never recorded
constexpr double kFiller = 12; // the last song: the timed run ends with it; its name is not checked

double ToneOf(int song) {
    return 330 + 110 * song;
}

// What the page shows from a moment of the programme on: song k's pause begins at `at` 0
// (k >= 1), negative is the end of the music of song k - 1, past the pause is in song k.
struct Show {
    int k;
    double at;
    const char *artist, *title;
};

// Where the station page comes from.
enum class PageFrom {
    FixtureDesktop,
    // A peer on the session bus, beside twelve media players that never answer (one program
    // owning their names, stopped).
    PeerBesideFrozenPlayers,
    // A peer on the session bus that hands over its page 600 ms after each call.
    SlowPeer,
};

struct NamingCase {
    const char *name;
    int mode;          // EndOfSongDetection: 0 pauses, 1 media-data changes
    double song, gap;  // seconds of each song and each pause
    int songs;         // songs checked, before the filler
    int lengthOfPause; // ms
    std::vector<Show> shows;
    // The name of the file that holds each song's tone (1-based); songs whose tones share
    // a file share its name.
    std::vector<const char *> names;
    const char *exclude = nullptr; // a line of the exclude list
    int encodeDelay = 1000;        // ms
    PageFrom page = PageFrom::FixtureDesktop;
};

std::ostream &operator<<(std::ostream &os, const NamingCase &c) {
    return os << c.name;
}

double GapStart(const NamingCase &c, int k) {
    if (k > c.songs + 1) return GapStart(c, c.songs + 1) + c.gap + kFiller; // the pause after the filler
    return kLeadIn + (k - 1) * (c.gap + c.song);
}

std::vector<Stretch> ProgrammeOf(const NamingCase &c) {
    std::vector<Stretch> p{{kLeadIn, ToneOf(0)}};
    for (int k = 1; k <= c.songs; ++k) p.insert(p.end(), {{c.gap, 0}, {c.song, ToneOf(k)}});
    p.insert(p.end(), {{c.gap, 0}, {kFiller, ToneOf(c.songs + 1)}, {c.gap, 0}});
    return p;
}

// Each song k shows "Artist k - Title k" from `at` on, and the pause after the filler the
// next (a song end where songs end at media-data changes); rows change that.
std::vector<Show> Plain(int songs, double at) {
    static const char *const artists[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    static const char *const titles[] = {"One", "Two",   "Three", "Four", "Five",
                                         "Six", "Seven", "Eight", "Nine"};
    std::vector<Show> out;
    for (int k = 1; k <= songs + 1; ++k) out.push_back({k, at, artists[k - 1], titles[k - 1]});
    out.push_back({songs + 2, 1.5, "Z", "End"});
    return out;
}

std::vector<Show> With(std::vector<Show> shows, std::initializer_list<Show> changes) {
    for (const Show &c : changes) {
        const auto same = std::find_if(shows.begin(), shows.end(),
                                       [&](const Show &s) { return s.k == c.k && s.at == c.at; });
        if (same != shows.end())
            *same = c;
        else
            shows.push_back(c);
    }
    return shows;
}

QByteArray StationPage(const char *artist, const char *title) {
    return QStringLiteral("<html><head><title>Radio Eins | Live</title></head><body>"
                          "<span id=\"artist\">%1</span><span id=\"title\">%2</span></body></html>")
        .arg(QString::fromUtf8(artist), QString::fromUtf8(title))
        .toUtf8();
}

class SongNamingRun : public ::testing::TestWithParam<NamingCase> {
protected:
    QString path(const QString &sub) const { return folders.path(sub); }

    void run(const NamingCase &c) {
        ASSERT_TRUE(folders.valid());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("desktop"))));
        // The bus peer's window has its own class; the station is looked for in it the same way.
        const bool onTheBus = c.page != PageFrom::FixtureDesktop;
        ASSERT_TRUE(program.make(onTheBus ? QByteArray(e2e::kRadioEinsStation)
                                                             .replace("SonvaleTestBrowser", "SonvaleTestPlayer")
                                                       : e2e::kRadioEinsStation));
        const QString wav = path(QStringLiteral("songs.wav"));
        ASSERT_TRUE(WriteWav(wav, ProgrammeOf(c)));
        folders.writeUserIni({
            {"Options", "Encoder", QStringLiteral("0")},
            {"Options", "UseMusicSubfolder", QStringLiteral("0")},
            {"DoNotChange", "EncodeDelay", QString::number(c.encodeDelay)},
            {"Radio Eins", "EndOfSongDetection", QString::number(c.mode)},
            {"Radio Eins", "LengthOfPause", QString::number(c.lengthOfPause)},
            {"Radio Eins", "IgnoreShortSongs", QStringLiteral("1")},
        });
        if (c.exclude) {
            QFile list(path(QStringLiteral("log/Exclude.txt")));
            ASSERT_TRUE(list.open(QIODevice::WriteOnly));
            list.write(QByteArray(c.exclude) + "\r\n");
        }
        const QString desktop = path(QStringLiteral("desktop"));
        WriteAtomically(desktop + QStringLiteral("/windows.ini"),
                        "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
                        "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                        "URL=http://radio.test/live\n");
        WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage("Lead", "In"));
        QProcessEnvironment env = folders.environment(wav);
        if (onTheBus) {
            ASSERT_NO_FATAL_FAILURE(startBusPeers(desktop + QStringLiteral("/station.html"), c.page));
            if (IsSkipped()) return;
            env = bus.environment(env);
        } else {
            env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);
        }

        // Recording starts with song 1 and ends with the filler, which is playing when the
        // time is up.
        const double minutes = (GapStart(c, c.songs + 1) - GapStart(c, 1) + c.gap + kFiller / 2) / 60;
        QProcess recorder;
        StartRecorder(recorder, program.program(), env, folders,
                      {QStringLiteral("-auto"), QStringLiteral("-time"), QString::number(minutes, 'f', 3),
                       QStringLiteral("-quit"), QStringLiteral("-dontask")});
        ASSERT_TRUE(recorder.waitForStarted(10000));
        std::vector<Show> shows = c.shows;
        std::stable_sort(shows.begin(), shows.end(), [&](const Show &a, const Show &b) {
            return GapStart(c, a.k) + a.at < GapStart(c, b.k) + b.at;
        });
        QElapsedTimer clock;
        clock.start();
        for (const Show &s : shows) {
            if (!WaitForProgramme(recorder, wav, GapStart(c, s.k) + s.at)) break;
            WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(s.artist, s.title));
            timeline += QStringLiteral("%1 - %2 shown at %3 s of the programme (%4 s)\n")
                            .arg(QString::fromUtf8(s.artist), QString::fromUtf8(s.title))
                            .arg(ProgrammeSeconds(recorder.processId(), wav))
                            .arg(clock.elapsed() / 1000.0);
        }
        if (recorder.state() == QProcess::Running) {
            ASSERT_TRUE(WaitForQuit(recorder, 120000)) << "the recorder did not quit by itself";
        }
        EXPECT_EQ(recorder.exitCode(), 0);
    }

    // The station page's peer, and the frozen players beside it, on a bus of their own.
    void startBusPeers(const QString &page, PageFrom from) {
        QString why;
        if (!bus.start(&why)) {
            if (bus.missing()) GTEST_SKIP() << why.toStdString();
            FAIL() << why.toStdString();
        }
        QStringList args = {QStringLiteral("--name"), QStringLiteral("peer"),
                            QStringLiteral("--text"), QStringLiteral("Live - Radio Eins"),
                            QStringLiteral("--title"), QStringLiteral("Radio Eins | Live"),
                            QStringLiteral("--page"), page,
                            QStringLiteral("--url"), QStringLiteral("http://radio.test/live")};
        if (from == PageFrom::SlowPeer) args << QStringLiteral("--delay") << QStringLiteral("600");
        ASSERT_FALSE(testsupport::StartReadyHelper(peer, QStringLiteral(SONVALE_TEST_PUBLISHER), args,
                                                   bus.environment())
                         .isEmpty());
        if (from == PageFrom::PeerBesideFrozenPlayers) {
            ASSERT_TRUE(testsupport::StartFrozenPlayers(frozen, QStringLiteral(SONVALE_FAKE_MPRIS_PLAYER), 12,
                                                         bus.environment()));
        }
    }

    void TearDown() override {
        if (frozen.state() != QProcess::NotRunning) {
            ::kill(pid_t(frozen.processId()), SIGCONT);
            testsupport::StopHelper(frozen);
        }
        if (peer.state() != QProcess::NotRunning) testsupport::StopHelper(peer);
        bus.stop();
    }

    // Every WAV under the music folder.
    QStringList songFiles() const {
        return e2e::WavsUnder(path(QStringLiteral("music")));
    }

    RunFolders folders;
    ProgramFolder program;
    QString timeline;
    testsupport::PrivateBus bus;
    QProcess peer, frozen;
};

TEST_P(SongNamingRun, EveryKeptSongIsNamedByTheDataShownWhileItsMusicPlayed) {
    const NamingCase c = GetParam();
    run(c);
    if (IsSkipped()) return;
    const QString log = folders.logText() + timeline;
    std::map<int, QString> nameOf; // song -> name of the file holding its tone
    for (const QString &file : songFiles()) {
        SCOPED_TRACE(file.toStdString());
        const Sound sound = SoundOf(file);
        std::vector<int> songs;
        for (int k = 0; k <= c.songs + 1; ++k)
            if (ToneOf(k) > sound.lowest - 6 && ToneOf(k) < sound.highest + 6) songs.push_back(k);
        ASSERT_FALSE(songs.empty()) << "tones " << sound.lowest << ".." << sound.highest << " Hz\n"
                                    << log.toStdString();
        for (int k : songs) {
            EXPECT_FALSE(nameOf.count(k)) << "song " << k << " in two files\n" << log.toStdString();
            nameOf[k] = QFileInfo(file).completeBaseName();
        }
    }
    for (int k = 1; k <= c.songs; ++k) {
        SCOPED_TRACE(k);
        const char *expected = c.names[std::size_t(k - 1)];
        EXPECT_EQ(nameOf.count(k) ? nameOf[k] : QStringLiteral("(not kept)"),
                  expected ? QString::fromUtf8(expected) : QStringLiteral("(not kept)"))
            << log.toStdString();
    }
    EXPECT_FALSE(nameOf.count(0)) << "the lead-in was recorded";
    EXPECT_FALSE(log.contains(QStringLiteral("recording buffers were in use"))) << log.toStdString();
}

std::string CaseName(const ::testing::TestParamInfo<NamingCase> &info) {
    return info.param.name;
}

// The pause setting the shipped settings give a new source (one buffer), and a longer one
// that is seen only after the page has changed in the pause.
constexpr int kShortPause = 50, kLongPause = 2000;

const std::vector<const char *> kPlainNames = {"A - One", "B - Two", "C - Three", "D - Four", "E - Five"};

INSTANTIATE_TEST_SUITE_P(
    Table, SongNamingRun,
    ::testing::Values(
        // The page changes 1.5 s into each pause; song 2 shows an artist without a title: it
        // keeps the name of the song before, and every other song its own.
        NamingCase{"UntitledSong",
                   0,
                   5,
                   3,
                   6,
                   kShortPause,
                   With(Plain(6, 1.5), {{2, 1.5, "Q", ""}}),
                   {"A - One", "A - One (2)", "C - Three", "D - Four", "E - Five", "F - Six"}},
        NamingCase{"UntitledSongBesideFrozenPlayers",
                   0,
                   5,
                   3,
                   6,
                   kShortPause,
                   With(Plain(6, 1.5), {{2, 1.5, "Q", ""}}),
                   {"A - One", "A - One (2)", "C - Three", "D - Four", "E - Five", "F - Six"},
                   nullptr,
                   1000,
                   PageFrom::PeerBesideFrozenPlayers},
        NamingCase{"UntitledSongFromASlowPeer",
                   0,
                   5,
                   3,
                   6,
                   kShortPause,
                   With(Plain(6, 1.5), {{2, 1.5, "Q", ""}}),
                   {"A - One", "A - One (2)", "C - Three", "D - Four", "E - Five", "F - Six"},
                   nullptr,
                   1000,
                   PageFrom::SlowPeer},
        NamingCase{"UntitledSongLongPause",
                   0,
                   5,
                   3,
                   6,
                   kLongPause,
                   With(Plain(6, 1.5), {{2, 1.5, "Q", ""}}),
                   {"A - One", "A - One (2)", "C - Three", "D - Four", "E - Five", "F - Six"}},
        NamingCase{"UntitledSongShippedDelay",
                   0,
                   5,
                   3,
                   6,
                   kShortPause,
                   With(Plain(6, 1.5), {{2, 1.5, "Q", ""}}),
                   {"A - One", "A - One (2)", "C - Three", "D - Four", "E - Five", "F - Six"},
                   nullptr,
                   5000},
        NamingCase{"RepeatedTitleShippedDelay",
                   0,
                   5,
                   3,
                   5,
                   kShortPause,
                   With(Plain(5, 1.5), {{2, 1.5, "A", "One"}}),
                   {"A - One", "A - One (2)", "C - Three", "D - Four", "E - Five"},
                   nullptr,
                   5000},
        NamingCase{"RepeatedTitleLongPause",
                   0,
                   5,
                   3,
                   5,
                   kLongPause,
                   With(Plain(5, 1.5), {{2, 1.5, "A", "One"}}),
                   {"A - One", "A - One (2)", "C - Three", "D - Four", "E - Five"}},
        // A title shown for a moment, then the song's own, both in the pause before it; the
        // first one may be on the exclude list.
        NamingCase{"TitleTwiceInAPause", 0, 5, 3, 5, kShortPause,
                   With(Plain(5, 2.0), {{2, 0.8, "X", "Interim"}, {3, 0.8, "Y", "Interim"}}), kPlainNames},
        NamingCase{"ExcludedInterimTitle", 0, 5, 3, 5, kShortPause,
                   With(Plain(5, 2.0), {{2, 0.8, "Ad", "Break"}, {4, 0.8, "Ad", "Break"}}), kPlainNames,
                   "Ad*"},
        // A player that shows the file's name first and its tags half a second into the song.
        NamingCase{"FileNameThenTags", 0, 5, 3, 5, kShortPause,
                   With(Plain(5, 3.5), {{2, 1.0, "", "track02.mp3"}, {3, 1.0, "", "track03.mp3"}}),
                   kPlainNames},
        NamingCase{"ChangeJustBeforeThePause", 0, 5, 3, 5, kLongPause, Plain(5, -0.3), kPlainNames},
        NamingCase{"ChangeJustAfterThePause", 0, 5, 3, 5, kShortPause, Plain(5, 3.3), kPlainNames},
        NamingCase{"ChangeASecondIntoTheSong", 0, 5, 3, 5, kShortPause, Plain(5, 4.0), kPlainNames},
        NamingCase{"ChangeASecondIntoTheSongFromASlowPeer", 0, 5, 3, 5, kShortPause, Plain(5, 4.0), kPlainNames,
                   nullptr, 1000, PageFrom::SlowPeer},
        NamingCase{"ShortSongs",
                   0,
                   2,
                   3,
                   6,
                   kShortPause,
                   With(Plain(6, 1.5), {{3, 1.5, "Q", ""}}),
                   {"A - One", "B - Two", "B - Two (2)", "D - Four", "E - Five", "F - Six"}},
        // Songs end where the data change: a song without new data goes on the song before.
        NamingCase{"MediaDataUntitledAndRepeated",
                   1,
                   5,
                   3,
                   6,
                   kShortPause,
                   With(Plain(6, 1.5), {{2, 1.5, "Q", ""}, {5, 1.5, "D", "Four"}}),
                   {"A - One", "A - One", "C - Three", "D - Four", "D - Four", "F - Six"}}),
    CaseName);

} // namespace
