// Songs named from a station page (a fixture desktop for each run), recorded by the real
// recorder twice at the same time: once encoding each song at once, once leaving the WAVs for
// the offline encoder's window. Both give the same tree of songs: accented page text keeps its
// letters (Latin-1 text as it stands, UTF-8 read as single bytes joined again), and names from
// media data that would hide the file or be longer than the file system takes are still
// encoded, under names that are neither.
#include "framework/hardcore_tools.h"
#include "offline-encoder/frm_main.h"
#include "probe.h"
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"
#include "tests/support/tone_wav.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTest>

#include <csignal>

namespace page_names {

using namespace e2e;

constexpr double kTone = 5;  // every song
constexpr double kPause = 3; // digital silence around each; the page changes in its middle

struct PageSong {
    QString artist, title, album;
};

QByteArray Page(const PageSong &s) {
    return (QStringLiteral("<html><head><title>Radio Eins | Live</title></head><body><p id=\"artist\">") +
            s.artist + QStringLiteral("</p><p id=\"title\">") + s.title +
            QStringLiteral("</p><p id=\"album\">") + s.album + QStringLiteral("</p></body></html>"))
        .toUtf8();
}

const QByteArray kDefinition = R"([- Radio Eins]
Name=Radio Eins
Window&Doc=SonvaleTestBrowser;* - Radio Eins;Radio Eins*;http://radio.test/*
Station=-1;;^(.*?) *\|
Artist=-4;artist
Title=-4;title
Album=-4;album
)";

// Every file under folder, relative to it.
QStringList Tree(const QString &folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

class NamesFromPages : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dovtest::HaveProgram("lame") || !dovtest::HaveProgram("ffprobe"))
            GTEST_SKIP() << "lame or ffprobe missing";
        ASSERT_TRUE(direct.valid() && later.valid());
        ASSERT_TRUE(program.make(kDefinition));
        for (const RunFolders *f : {&direct, &later}) ASSERT_TRUE(QDir().mkpath(DesktopOf(*f)));
    }
    // Each recorder has a desktop of its own, whose page follows the programme it hears.
    static QString DesktopOf(const RunFolders &f) { return f.path(QStringLiteral("desktop")); }

    // Both recorders record the songs as the page names them; then the offline encoder's window
    // encodes what the second one left.
    void RecordAndEncodeLater(const QList<PageSong> &songs) {
        std::vector<double> tones(std::size_t(songs.size()), kTone);
        const QString wav = direct.path(QStringLiteral("songs.wav"));
        ASSERT_TRUE(WriteSongsWav(wav, tones, kPause));
        for (RunFolders *f : {&direct, &later})
            f->writeUserIni(
                {{"Options", "UseMusicSubfolder", QStringLiteral("1")},
                 {"Options", "MusicFolderTemplate", QStringLiteral("%Album%")},
                 {"Options", "AutoExclude", QStringLiteral("0")},
                 {"Options", "DelTemp", QStringLiteral("1")},
                 {"Options", "EncodeOffline", f == &later ? QStringLiteral("1") : QStringLiteral("0")},
                 {"NoStationData", "LengthOfPause", QStringLiteral("30000")},
                 {"Radio Eins", "LengthOfPause", QStringLiteral("500")},
                 {"Radio Eins", "IgnoreShortSongs", QStringLiteral("3")}});
        QProcess recorders[2];
        RunFolders *trees[2] = {&direct, &later};
        for (int i = 0; i < 2; ++i) {
            const QString desktop = DesktopOf(*trees[i]);
            WriteAtomically(desktop + QStringLiteral("/windows.ini"),
                            "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
                            "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                            "URL=http://radio.test/live\n");
            WriteAtomically(desktop + QStringLiteral("/station.html"), Page(songs[0]));
            QProcessEnvironment env = trees[i]->environment(wav);
            env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);
            StartRecorder(recorders[i], program.program(), env, *trees[i],
                          {QStringLiteral("-auto"), QStringLiteral("-dontask")});
            ASSERT_TRUE(recorders[i].waitForStarted(10000));
        }
        // Each page changes in the middle of each pause of the programme its recorder hears: the
        // two recorders start apart, more so on a busy machine.
        QElapsedTimer clock;
        clock.start();
        qsizetype next[2] = {1, 1}; // the song each page shows next
        while (clock.elapsed() < 120000 && (next[0] < songs.size() || next[1] < songs.size())) {
            for (int i = 0; i < 2; ++i) {
                if (next[i] >= songs.size()) continue;
                if (recorders[i].state() != QProcess::Running) {
                    next[i] = songs.size();
                    continue;
                }
                const double at = double(next[i]) * (kTone + kPause) + kPause / 2;
                if (ProgrammeSeconds(recorders[i].processId(), wav) < at) continue;
                WriteAtomically(DesktopOf(*trees[i]) + QStringLiteral("/station.html"), Page(songs[next[i]]));
                ++next[i];
            }
            QTest::qWait(20);
        }
        // Every song handed over (to its encoder, or left for later), then the recorders end.
        const auto handedOver = [&](const RunFolders &f, const char *word) {
            return f.logText().count(QLatin1Char('\t') + QLatin1String(word) + QLatin1Char('\t'));
        };
        while (clock.elapsed() < 120000 &&
               (handedOver(direct, "MP3 ") < songs.size() || handedOver(later, "TEMP") < songs.size()))
            recorders[0].waitForFinished(200);
        for (QProcess &r : recorders) {
            ::kill(pid_t(r.processId()), SIGTERM);
            ASSERT_TRUE(WaitForQuit(r, 60000));
        }
        ASSERT_EQ(handedOver(direct, "MP3 "), songs.size()) << direct.logText().toStdString();
        ASSERT_EQ(handedOver(later, "TEMP"), songs.size()) << later.logText().toStdString();
        // The encoders the first recorder started end on their own.
        QElapsedTimer encoding;
        encoding.start();
        while (Tree(direct.path(QStringLiteral("music"))).size() < songs.size() && encoding.elapsed() < 60000)
            QTest::qWait(200);
        QTest::qWait(1000);

        // The user starts the offline encoder on the WAVs left and presses Start.
        const QString recording = later.path(QStringLiteral("temp/sonvale"));
        QStringList left;
        for (const QString &f : QDir(recording).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name))
            left << recording + u'/' + f;
        ASSERT_EQ(left.size(), songs.size()) << left.join(u'\n').toStdString();
        ASSERT_NO_FATAL_FAILURE(EncodeWithWindow(left));
    }

    // The user starts the offline encoder's window (the second tree's user) on these WAVs and
    // presses Start; the job ends without a failure.
    void EncodeWithWindow(const QStringList &wavs) {
        const QProcessEnvironment env = later.environment(direct.path(QStringLiteral("songs.wav")));
        for (const char *name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            qputenv(name, QFile::encodeName(env.value(QLatin1String(name))));
        auto *window = new dov::frmMain(QStringLiteral(SONVALE_BIN_DIR), wavs);
        window->Load();
        ASSERT_FALSE(window->EndedEarly());
        window->cmdStart->click();
        ASSERT_EQ(window->Encoder().Jobs().size(), 1);
        const proc::JobId job = window->Encoder().Jobs()[0].job;
        for (int i = 0; i < 1200 && proc::Status(job).state == proc::JobState::Running; ++i)
            QTest::qWait(100);
        QTest::qWait(300); // the job's end is handled
        EXPECT_EQ(proc::Status(job).exitCode, 0);
        window->cmdStop->click();
        QTest::qWait(10);
    }

    // Both trees hold exactly these songs (relative to the music folder), whole and tagged alike;
    // nothing failed.
    void ExpectSongs(const QStringList &expected) {
        const QString a = direct.path(QStringLiteral("music")), b = later.path(QStringLiteral("music"));
        EXPECT_EQ(Tree(a), expected) << direct.logText().toStdString();
        EXPECT_EQ(Tree(b), expected) << later.logText().toStdString();
        for (const QString &song : expected) {
            SCOPED_TRACE(song.toStdString());
            const dovtest::Song x = dovtest::Probe(a + u'/' + song), y = dovtest::Probe(b + u'/' + song);
            EXPECT_NEAR(x.seconds, kTone, 0.5);
            EXPECT_NEAR(y.seconds, x.seconds, 0.1);
            EXPECT_EQ(y.tags, x.tags);
        }
        for (const RunFolders *f : {&direct, &later})
            EXPECT_FALSE(f->logText().contains(QStringLiteral("\tERROR\t"))) << f->logText().toStdString();
        EXPECT_TRUE(QDir(later.path(QStringLiteral("temp/sonvale"))).entryList(QDir::Files).isEmpty());
    }

    RunFolders direct, later;
    ProgramFolder program;
};

TEST_F(NamesFromPages, LatinOneTextAndUtf8ReadAsBytesKeepTheirLetters) {
    // Latin-1 letters where one could take the first for a UTF-8 lead byte; and UTF-8 that a
    // page gave as single bytes (also as percent escapes), which becomes its letters again.
    const QList<PageSong> songs = {
        {QStringLiteral("Straße ÄÖÜ"), QStringLiteral("Æøå"), QStringLiteral("ÄÖ Live")},
        {QStringLiteral("Ãé"), QString::fromUtf16(u"KÃ¤se Nguyá»\u2026n"),
         QStringLiteral("Caf%C3%A9 %C4%D6")},
    };
    ASSERT_NO_FATAL_FAILURE(RecordAndEncodeLater(songs));
    ExpectSongs(
        {QStringLiteral("Café ÄÖ/Ãé - Käse Nguyễn.mp3"), QStringLiteral("ÄÖ Live/Straße ÄÖÜ - Æøå.mp3")});
    const QString first = direct.path(QStringLiteral("music/ÄÖ Live/Straße ÄÖÜ - Æøå.mp3"));
    EXPECT_EQ(Tag(first, "artist"), QStringLiteral("Straße ÄÖÜ"));
    EXPECT_EQ(Tag(first, "title"), QStringLiteral("Æøå"));
    const QString second = direct.path(QStringLiteral("music/Café ÄÖ/Ãé - Käse Nguyễn.mp3"));
    EXPECT_EQ(Tag(second, "title"), QStringLiteral("Käse Nguyễn"));
    EXPECT_EQ(Tag(second, "album"), QStringLiteral("Café ÄÖ"));
    const QString log = direct.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("\tMP3 \tStraße ÄÖÜ - Æøå"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\tMP3 \tÃé - Käse Nguyễn"))) << log.toStdString();
}

TEST_F(NamesFromPages, HiddenAndOverlongNamesBecomeNamesTheFileSystemTakes) {
    const QString longTitle(200, QChar(0xDC)); // 400 bytes of UTF-8
    const QString longAlbum(300, u'a');
    const QList<PageSong> songs = {
        {QStringLiteral(".."), QStringLiteral("Up"), QStringLiteral("../up")},
        {QStringLiteral(".hidden"), longTitle, longAlbum},
        {QStringLiteral(".hidden"), longTitle, longAlbum}, // the same name again
    };
    ASSERT_NO_FATAL_FAILURE(RecordAndEncodeLater(songs));
    // The name leaves room for " (2)" and the extension; the folder takes the whole limit.
    const QString name = QStringLiteral("_hidden - ") + QString(114, QChar(0xDC));
    const QString folder(255, u'a');
    ExpectSongs({QStringLiteral("___up/__ - Up.mp3"), folder + u'/' + name + QStringLiteral(" (2).mp3"),
                 folder + u'/' + name + QStringLiteral(".mp3")});
    for (const QString &song : Tree(direct.path(QStringLiteral("music"))))
        for (const QString &part : song.split(u'/')) {
            EXPECT_FALSE(part.startsWith(u'.')) << part.toStdString();
            EXPECT_LE(QFile::encodeName(part).size(), 255);
        }
    EXPECT_EQ(
        Tag(direct.path(QStringLiteral("music/")) + folder + u'/' + name + QStringLiteral(".mp3"), "title"),
        longTitle);
}

TEST_F(NamesFromPages, NamesFromMediaDataAndFromFilesAreMadeOneWayOnBothRoutes) {
    // From the page, through the recorder alone and through the recorder and the offline encoder.
    const QList<PageSong> songs = {
        {QString(), QStringLiteral("Alone"), QStringLiteral("Solo")},
        {QStringLiteral("Quote \"x\""), QStringLiteral("Say \"hi\""), QStringLiteral("Q")},
        // Control characters as the page escapes them (a parser makes raw ones U+FFFD).
        {QStringLiteral("Ctl%01A"), QStringLiteral("Esc%1B[1mBold"), QStringLiteral("C")},
    };
    ASSERT_NO_FATAL_FAILURE(RecordAndEncodeLater(songs));
    ExpectSongs({QStringLiteral("C/Ctl_A - Esc_[1mBold.mp3"), QStringLiteral("Q/Quote 'x' - Say 'hi'.mp3"),
                 QStringLiteral("Solo/Alone.mp3")});
    const QString quoted = direct.path(QStringLiteral("music/Q/Quote 'x' - Say 'hi'.mp3"));
    EXPECT_EQ(Tag(quoted, "artist"), QStringLiteral("Quote 'x'"));
    EXPECT_EQ(Tag(quoted, "title"), QStringLiteral("Say 'hi'"));
    for (const RunFolders *f : {&direct, &later}) {
        const QString log = f->logText();
        EXPECT_TRUE(log.contains(QStringLiteral("\tAlone"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral(" - Alone"))) << log.toStdString();
    }

    // From the WAVs' own names and tags another program wrote, through the offline encoder, in
    // two orders: the same names each time.
    const QString longName(251, u'n');
    const struct {
        QString file;
        double seconds;
        QList<QPair<QByteArray, QByteArray>> tags;
    } wavs[] = {
        {QStringLiteral(".wav"), 1.0, {}},
        {QStringLiteral("..wav"), 1.5, {}},
        {QStringLiteral(".x.wav"), 2.0, {}},
        {QStringLiteral("a/") + longName + QStringLiteral(".wav"), 2.5, {}},
        {QStringLiteral("b/") + longName + QStringLiteral(".wav"), 3.0, {}},
        {QStringLiteral("latin.wav"),
         3.5,
         {{"IGNR", "Radio"}, {"IART", "Caf\xE9"}, {"IALB", "Alb"}, {"INAM", "T\xEAte"}}},
    };
    const QString shortName(fw::kNameMaxBytes - fw::kSongNameRoom, u'n');
    const QMap<QString, double> expected = {
        {QStringLiteral("_.mp3"), 1.0},
        {QStringLiteral("_ (2).mp3"), 1.5},
        {QStringLiteral("_x.mp3"), 2.0},
        {shortName + QStringLiteral(".mp3"), 2.5},
        {shortName + QStringLiteral(" (2).mp3"), 3.0},
        {QStringLiteral("Alb/Caf\u00E9 - T\u00EAte.mp3"), 3.5},
    };
    const QString music = later.path(QStringLiteral("music"));
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "in reverse order" : "in list order");
        ASSERT_TRUE(QDir(music).removeRecursively());
        const QString folder = later.path(reversed ? QStringLiteral("other2") : QStringLiteral("other1"));
        QStringList files;
        for (const auto &w : wavs) {
            const QString path = folder + u'/' + w.file;
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(testwav::ToneWav(w.seconds, w.tags));
            reversed ? files.prepend(path) : files.append(path);
        }
        ASSERT_NO_FATAL_FAILURE(EncodeWithWindow(files));
        EXPECT_EQ(Tree(music), QStringList(expected.keys())) << later.logText().toStdString();
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_NEAR(dovtest::Probe(music + u'/' + it.key()).seconds, it.value(), 0.1)
                << it.key().toStdString();
        const QString latin = music + QStringLiteral("/Alb/Caf\u00E9 - T\u00EAte.mp3");
        EXPECT_EQ(Tag(latin, "artist"), QStringLiteral("Caf\u00E9"));
        EXPECT_EQ(Tag(latin, "title"), QStringLiteral("T\u00EAte"));
    }
}

} // namespace page_names
