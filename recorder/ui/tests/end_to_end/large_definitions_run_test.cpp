// The real recorder with a station definitions file of a megabyte (5,000 definitions, the
// station's the 1,001st): a timed, unattended run ends by its time, and its songs are named
// from the station's definition. Runs in real time (about a minute and a half).
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QDirIterator>

namespace {

using namespace e2e;

constexpr double kGap = 3.0;
// "-time 1" ends with the song that plays when the minute is over: the last one holds it.
const std::vector<double> kSongs = {8, 8, 8, 30};

const QByteArray kStation = "[- Radio Eins]\nName=Radio Eins\n"
                            "Window&Doc=SonvaleTestBrowser;* - Radio Eins;Radio Eins*;http://radio.test/*\n"
                            "Station=-1;;^(.*?) *\\|\nArtist=-4;artist\nTitle=-4;title\n";

// About a megabyte of definitions that match no window, the station's after the first 1,000
// of them (the list of section names holds about 2,000 of these names).
QByteArray Definitions() {
    QByteArray defs;
    for (int i = 0; defs.size() < 1000 * 1000; ++i) {
        if (i == 1000) defs += kStation;
        const QByteArray n = QByteArray::number(i);
        defs += "[- Station " + n + "]\nName=Station " + n + "\nWindow&Doc=Station" + n + "Class;*Station " +
                n + "*;Station " + n + "*;https://station" + n +
                ".test/*\nArtist=-4;artist\nTitle=-4;title\nAlbum=-4;album\nCover=-4;cover\n";
    }
    return defs;
}

QByteArray StationPage(int k) {
    return QStringLiteral(
               "<html><head><title>Radio Eins | Live</title></head><body>"
               "<span id=\"artist\">Artist %1</span><span id=\"title\">Title %1</span></body></html>")
        .arg(k)
        .toUtf8();
}

TEST(LargeDefinitionsRun, ATimedRunEndsByItsTimeAndNamesSongsFromTheStationsDefinition) {
    RunFolders folders;
    ASSERT_TRUE(folders.valid());
    ProgramFolder program;
    ASSERT_TRUE(program.make(Definitions()));
    ASSERT_TRUE(WriteSongsWav(folders.path(QStringLiteral("songs.wav")), kSongs, kGap));
    folders.writeUserIni({
        {"Options", "UseMusicSubfolder", QStringLiteral("1")},
        {"Options", "MusicFolderTemplate", QStringLiteral("%Station%")},
        {"Options", "MusicFileTemplate2", QStringLiteral("%Artist% - %Title%")},
        {"NoStationData", "LengthOfPause", QStringLiteral("30000")},
        {"Radio Eins", "LengthOfPause", QStringLiteral("500")},
        {"Radio Eins", "IgnoreShortSongs", QStringLiteral("3")},
    });
    const QString desktop = folders.path(QStringLiteral("desktop"));
    ASSERT_TRUE(QDir().mkpath(desktop));
    WriteAtomically(desktop + QStringLiteral("/windows.ini"),
                    "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
                    "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                    "URL=http://radio.test/live\n");
    WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(1));
    QProcessEnvironment env = folders.environment(folders.path(QStringLiteral("songs.wav")));
    env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);

    QProcess recorder;
    StartRecorder(recorder, program.program(), env, folders,
                  {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("1"),
                   QStringLiteral("-quit"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    // The page changes in the gap before each song, at its moment of the programme the
    // recorder hears, however late it runs.
    const QString wav = folders.path(QStringLiteral("songs.wav"));
    double gapStart = 0;
    for (std::size_t k = 1; k < kSongs.size(); ++k) {
        gapStart += kGap + kSongs[k - 1];
        if (!WaitForProgramme(recorder, wav, gapStart + 1.5)) break;
        WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(int(k) + 1));
    }
    ASSERT_TRUE(WaitForQuit(recorder, 150000)) << "the timed run did not end\n"
                                               << folders.logText().toStdString();
    EXPECT_EQ(recorder.exitCode(), 0);

    QStringList songs;
    const QString music = folders.path(QStringLiteral("music"));
    QDirIterator it(music, {QStringLiteral("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) songs << QDir(music).relativeFilePath(it.next());
    songs.sort();
    QStringList expected;
    for (int k = 1; k <= int(kSongs.size()); ++k)
        expected << QStringLiteral("Radio Eins/Artist %1 - Title %1.mp3").arg(k);
    ASSERT_EQ(songs, expected) << folders.logText().toStdString();
    for (int k = 1; k <= int(kSongs.size()); ++k)
        EXPECT_NEAR(DurationOf(music + u'/' + expected[k - 1]), kSongs[std::size_t(k - 1)], 0.5) << k;
}

} // namespace
