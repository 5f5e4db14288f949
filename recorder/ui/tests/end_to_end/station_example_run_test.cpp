// The shipped example station definition reads the shipped example page: the real recorder,
// with its program folder as built, names and tags the songs from the page while it shows in
// a window of the recorder's own browser class (a fixture desktop, as the test cannot run the
// browser against a playing station). Runs in real time on the file capture device.
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QDirIterator>

#include <cstdio>

namespace {

using namespace e2e;

constexpr double kGap = 3.0;
const std::vector<double> kSongs = {8, 8, 20}; // "-time 0.5" runs out in the last one

TEST(StationExample, TheShippedDefinitionNamesSongsFromTheShippedPageInTheOwnBrowser) {
    RunFolders run;
    ASSERT_TRUE(run.valid());
    QFile shipped(QStringLiteral(SONVALE_BIN_DIR "/Stations/example-radio.htm"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray example = shipped.readAll();
    ASSERT_TRUE(example.contains("Example Artist") && example.contains("Example Song"));
    const auto page = [&](int k) {
        QByteArray p = example;
        return p.replace("Example Artist", "Artist " + QByteArray::number(k))
            .replace("Example Song", "Title " + QByteArray::number(k))
            .replace("Example Album", "Album " + QByteArray::number(k));
    };

    const QString desktop = run.path(QStringLiteral("desktop"));
    ASSERT_TRUE(QDir().mkpath(desktop));
    // As the recorder's station browser shows a launched page: its main window's class.
    WriteAtomically(desktop + QStringLiteral("/windows.ini"),
                    "[Window 1]\nClass=Sonvale\nText=Sonvale\n"
                    "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=example-radio.htm\n"
                    "URL=http://stations.test/Stations/example-radio.htm\n");
    WriteAtomically(desktop + QStringLiteral("/example-radio.htm"), page(1));

    ASSERT_TRUE(WriteSongsWav(run.path(QStringLiteral("songs.wav")), kSongs, kGap));
    run.writeUserIni({{"Options", "UseMusicSubfolder", QStringLiteral("1")},
                      {"Options", "MusicFolderTemplate", QStringLiteral("%Station%")},
                      {"Options", "MusicFileTemplate2", QStringLiteral("%Artist% - %Title%")},
                      {"NoStationData", "LengthOfPause", QStringLiteral("30000")},
                      {"Example Radio", "LengthOfPause", QStringLiteral("500")},
                      {"Example Radio", "IgnoreShortSongs", QStringLiteral("3")}});
    QProcessEnvironment env = run.environment(run.path(QStringLiteral("songs.wav")));
    env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);

    QProcess recorder;
    StartRecorder(recorder, QStringLiteral(SONVALE_RECORDER), env, run,
                  {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("0.5"),
                   QStringLiteral("-quit"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    // The page names the next song in the middle of the gap before it, at that moment of the
    // programme the recorder hears.
    const QString wav = run.path(QStringLiteral("songs.wav"));
    double gapStart = 0;
    for (std::size_t k = 1; k < kSongs.size(); ++k) {
        gapStart += kGap + kSongs[k - 1];
        if (!WaitForProgramme(recorder, wav, gapStart + 1.5)) break;
        WriteAtomically(desktop + QStringLiteral("/example-radio.htm"), page(int(k) + 1));
    }
    ASSERT_TRUE(WaitForQuit(recorder, 120000)) << "the recorder did not quit by itself";
    EXPECT_EQ(recorder.exitCode(), 0);

    const QString music = run.path(QStringLiteral("music"));
    QStringList found;
    for (QDirIterator it(music, {QStringLiteral("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        found << QDir(music).relativeFilePath(it.next());
    found.sort();
    QStringList expected;
    for (int k = 1; k <= int(kSongs.size()); ++k)
        expected << QStringLiteral("Example Radio/Artist %1 - Title %1.mp3").arg(k);
    ASSERT_EQ(found, expected) << run.logText().toStdString();
    for (int k = 1; k <= int(kSongs.size()); ++k) {
        const QString mp3 = music + u'/' + expected[k - 1];
        SCOPED_TRACE(expected[k - 1].toStdString());
        EXPECT_EQ(Tag(mp3, "artist"), QStringLiteral("Artist %1").arg(k));
        EXPECT_EQ(Tag(mp3, "title"), QStringLiteral("Title %1").arg(k));
        EXPECT_EQ(Tag(mp3, "album"), QStringLiteral("Album %1").arg(k));
        EXPECT_NEAR(DurationOf(mp3), kSongs[std::size_t(k - 1)], 0.5);
    }
}

} // namespace
