#include "base/like.h"
#include "transfer_fixture.h"

#include <QFileInfo>

namespace {

using enctest::TransferTest;

struct FillCase {
    const char *name;
    QString templ, artist, title, album, station, source, expected;
};

TEST(FillTemplate, ReplacesSongPlaceholdersIgnoringCaseInOrder) {
    const FillCase cases[] = {
        {"default",
         QStringLiteral("%Artist% - %Title%"),
         QStringLiteral("A"),
         QStringLiteral("T"),
         {},
         {},
         {},
         QStringLiteral("A - T")},
        {"any case",
         QStringLiteral("%ARTIST%/%title%/%AlBuM%"),
         QStringLiteral("A"),
         QStringLiteral("T"),
         QStringLiteral("L"),
         {},
         {},
         QStringLiteral("A/T/L")},
        {"station and genre",
         QStringLiteral("%Station%-%Genre%"),
         {},
         {},
         {},
         QStringLiteral("S"),
         {},
         QStringLiteral("S-S")},
        {"source",
         QStringLiteral("%source%: %Title%"),
         {},
         QStringLiteral("T"),
         {},
         {},
         QStringLiteral("Radio One"),
         QStringLiteral("Radio One: T")},
        {"artist holding a later placeholder",
         QStringLiteral("%Artist%"),
         QStringLiteral("x %Title%"),
         QStringLiteral("T"),
         {},
         {},
         {},
         QStringLiteral("x T")},
        {"title holding an earlier placeholder",
         QStringLiteral("%Title%"),
         QStringLiteral("A"),
         QStringLiteral("%Artist%"),
         {},
         {},
         {},
         QStringLiteral("%Artist%")},
    };
    for (const FillCase &c : cases) {
        engine::STATIONANDSONGDATA song;
        song.Artist = c.artist;
        song.Song = c.title;
        song.Album = c.album;
        song.StationName = c.station;
        EXPECT_EQ(engine::FillTemplate(c.templ, song, c.source), c.expected) << c.name;
    }
}

struct NamingCase {
    const char *name;
    QString artist, title, album;
    QString fileTemplate;
    bool providers;
    int endOfSong;
    bool timeStampName;
    QString expectedName; // when named
    QString logName;      // "" = the time stamp
};

// Offline encoding: the song is named and its files moved, and nothing is run.
TEST_F(TransferTest, NamesSongsFromTheTemplateOrKeepsTheTimeStamp) {
    const QString def = QStringLiteral("%Artist% - %Title%");
    const NamingCase cases[] = {
        {"cleaned",
         QStringLiteral("A/B"),
         QStringLiteral("C?"),
         {},
         def,
         true,
         0,
         false,
         QStringLiteral("A_B - C_"),
         QStringLiteral("A/B - C?")},
        {"trimmed",
         QStringLiteral("  A"),
         QStringLiteral("B:  "),
         {},
         def,
         true,
         0,
         false,
         QStringLiteral("A - B_"),
         QStringLiteral("  A - B:  ")},
        {"no title", QStringLiteral("A"), {}, {}, def, true, 0, true, {}, QStringLiteral("A - ")},
        {"media data off", QStringLiteral("A"), QStringLiteral("T"), {}, def, false, 0, true, {}, {}},
        {"fixed-time songs",
         QStringLiteral("A"),
         QStringLiteral("T"),
         {},
         def,
         true,
         2,
         true,
         {},
         QStringLiteral("A - T")},
        {"name fills to nothing",
         QStringLiteral("A"),
         QStringLiteral("T"),
         {},
         QStringLiteral(" %Album% "),
         true,
         0,
         true,
         {},
         QStringLiteral("A - T")},
        // Stays inside the recording folder and is no hidden file.
        {"dots only",
         QStringLiteral(".."),
         QStringLiteral("T"),
         {},
         QStringLiteral("%Artist%"),
         true,
         0,
         false,
         QStringLiteral("__"),
         QStringLiteral(".. - T")},
    };
    transfer.settings.EncodeOffline = true;
    for (const NamingCase &c : cases) {
        Keep(c.artist, c.title, QString(), c.album);
        const QString stamp = media.RecordedSongData.TempFileName;
        transfer.settings.MusicFileTemplate[1] = c.fileTemplate;
        media.ProvidersEnable = c.providers;
        pause.EndOfSongDetection = c.endOfSong;
        const engine::EncodeResult r = transfer.EncodeFile();
        const QString name = c.timeStampName ? stamp : c.expectedName;
        EXPECT_EQ(r.name, name) << c.name;
        EXPECT_EQ(r.tag, QStringLiteral("TEMP")) << c.name;
        EXPECT_EQ(r.tempBase, recording() + QLatin1Char('/') + name) << c.name;
        EXPECT_TRUE(QFileInfo::exists(r.tempBase + QStringLiteral(".wav"))) << c.name;
        EXPECT_TRUE(QFileInfo::exists(r.tempBase + QStringLiteral(".jpg"))) << c.name;
        EXPECT_EQ(QFileInfo(r.tempBase + QStringLiteral(".wav")).canonicalPath(),
                  QFileInfo(recording()).canonicalFilePath())
            << c.name;
        EXPECT_EQ(LogLines().last(), QStringLiteral("TEMP\t") + (c.logName.isEmpty() ? stamp : c.logName))
            << c.name;
    }
    EXPECT_EQ(transfer.SongCounter, long(std::size(cases)));
    EXPECT_TRUE(host.watchListAdds.isEmpty());
}

struct FolderCase {
    const char *name;
    QString folderTemplate, station, artist;
    bool useSubfolder;
    QString expected; // below the music folder
};

TEST_F(TransferTest, SubfoldersStayInsideTheMusicFolder) {
    const FolderCase cases[] = {
        {"genre", QStringLiteral("%Genre%"), QStringLiteral("Rock"), QStringLiteral("A"), true,
         QStringLiteral("Rock")},
        {"no station", QStringLiteral("%Genre%"), {}, QStringLiteral("A"), true, {}},
        {"switched off", QStringLiteral("%Genre%"), QStringLiteral("Rock"), QStringLiteral("A"), false, {}},
        {"slash in a value", QStringLiteral("%Station%"), QStringLiteral("AC/DC\\x"), QStringLiteral("A"),
         true, QStringLiteral("AC_DC_x")},
        {"parent folder", QStringLiteral("%Station%"), QStringLiteral(".."), QStringLiteral("A"), true, {}},
        {"rooted and dotted template", QStringLiteral("/%Genre%/./../x\\"), QStringLiteral("Rock"),
         QStringLiteral("A"), true, QStringLiteral("Rock/x")},
        {"nested", QStringLiteral("%Genre%\\%Artist%"), QStringLiteral("Rock"), QStringLiteral("Ärtist"),
         true, QStringLiteral("Rock/Ärtist")},
        {"cleaned", QStringLiteral("%Genre%"), QStringLiteral(" Jazz: *live* "), QStringLiteral("A"), true,
         QStringLiteral("Jazz_ _live_")},
    };
    transfer.settings.EncodeOffline = true;
    for (const FolderCase &c : cases) {
        Keep(c.artist, QStringLiteral("T"), c.station);
        transfer.settings.MusicFolderTemplate = c.folderTemplate;
        transfer.settings.UseMusicSubfolder = c.useSubfolder;
        const engine::EncodeResult r = transfer.EncodeFile();
        const QString folder = c.expected.isEmpty() ? music() : music() + QLatin1Char('/') + c.expected;
        EXPECT_EQ(r.destBase, folder + QLatin1Char('/') + c.artist + QStringLiteral(" - T")) << c.name;
        EXPECT_TRUE(QFileInfo(folder).isDir()) << c.name;
    }
    EXPECT_EQ(Files(music()), (QStringList{QStringLiteral("AC_DC_x"), QStringLiteral("Jazz_ _live_"),
                                           QStringLiteral("Rock")}));
}

TEST_F(TransferTest, NeverReplacesAnotherSongsFiles) {
    transfer.settings.EncodeOffline = true;
    // A song of the same name still waits for the offline encoder.
    Keep(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(transfer.EncodeFile().name, QStringLiteral("A - B"));
    enctest::WriteFile(recording() + QStringLiteral("/A - B (2).jpg"), "other cover");
    Keep(QStringLiteral("A"), QStringLiteral("B"));
    const engine::EncodeResult second = transfer.EncodeFile();
    EXPECT_EQ(second.tempBase, recording() + QStringLiteral("/A - B (3)"));
    EXPECT_EQ(Files(recording()),
              (QStringList{QStringLiteral("A - B (2).jpg"), QStringLiteral("A - B (3).jpg"),
                           QStringLiteral("A - B (3).wav"), QStringLiteral("A - B.jpg"),
                           QStringLiteral("A - B.wav")}));
    EXPECT_EQ(enctest::ReadText(recording() + QStringLiteral("/A - B (2).jpg")),
              QStringLiteral("other cover"));

    // The finished song does not replace one of the same name in the music folder.
    transfer.settings.EncodeOffline = false;
    transfer.settings.UseMusicSubfolder = false;
    transfer.templates.EncodeCommands[engine::MP3] = QStringLiteral("cp -- \"%1.wav\" \"%2.mp3\"\\r\\n");
    transfer.templates.QualityParams[0] = QStringList{QStringLiteral("-V 2")};
    transfer.settings.MP3Quality = 0;
    transfer.settings.Encoder = engine::MP3;
    enctest::WriteFile(music() + QStringLiteral("/C - D.mp3"), "older song");
    enctest::WriteFile(music() + QStringLiteral("/C - D (2).ogg"), "other format");
    Keep(QStringLiteral("C"), QStringLiteral("D"));
    const engine::EncodeResult r = transfer.EncodeFile();
    EXPECT_EQ(r.destBase, music() + QStringLiteral("/C - D (2)"));
    EXPECT_EQ(r.tempBase, recording() + QStringLiteral("/C - D"));
    EXPECT_TRUE(WaitForEnd(r));
    EXPECT_EQ(enctest::ReadText(music() + QStringLiteral("/C - D.mp3")), QStringLiteral("older song"));
    EXPECT_TRUE(QFileInfo(music() + QStringLiteral("/C - D (2).mp3")).size() > 44);
}

TEST_F(TransferTest, AutoExcludeAddsAnEntryThatMatchesOnlyThisSong) {
    transfer.settings.EncodeOffline = true;
    transfer.settings.AutoExclude = true;
    Keep(QStringLiteral("Song #1 [live]"), QStringLiteral("*?"));
    const engine::EncodeResult r = transfer.EncodeFile();
    ASSERT_EQ(host.watchListAdds.size(), 1);
    const QString entry = host.watchListAdds[0].mid(2);
    EXPECT_EQ(host.watchListAdds[0], QStringLiteral("1:Song [#]1 [[]live] - __"));
    EXPECT_TRUE(vb::Like(r.name, entry, Qt::CaseInsensitive));
    EXPECT_FALSE(vb::Like(QStringLiteral("Song 11 l - __"), entry, Qt::CaseInsensitive));

    // Unnamed songs add nothing.
    Keep(QStringLiteral("A"), QString());
    transfer.EncodeFile();
    EXPECT_EQ(host.watchListAdds.size(), 1);
}

TEST_F(TransferTest, QuitWhenDoneEndsTheProgramAfterTheHandOver) {
    flags.QuitWhenDone = true;
    transfer.settings.EncodeOffline = true;
    Keep(QStringLiteral("A"), QStringLiteral("B"));
    transfer.EncodeFile();
    EXPECT_EQ(host.unloads, 1);

    transfer.settings.EncodeOffline = false;
    transfer.templates.EncodeCommands[engine::WAV44] = QStringLiteral("cp -- \"%1.wav\" \"%2.wav\"\\r\\n");
    Keep(QStringLiteral("C"), QStringLiteral("D"));
    const engine::EncodeResult r = transfer.EncodeFile();
    EXPECT_EQ(host.unloads, 2);
    EXPECT_EQ(LogLines().last(), QStringLiteral("WAV44\tC - D"));
    WaitForEnd(r);
}

TEST(EncoderTemplates, LoadsTheFixedIniLists) {
    const engine::EncoderTemplates t =
        engine::LoadEncoderTemplates(QStringLiteral(SONVALE_SOURCE_DIR "/data/SonvaleFix.ini"));
    for (int i = 0; i < engine::kEncoderCount; ++i) {
        EXPECT_TRUE(t.EncodeCommands[i].endsWith(QLatin1String("\\r\\n"))) << i;
        EXPECT_LT(t.EncodeCommands[i].size(), 255) << i;
    }
    EXPECT_TRUE(t.NormalizeCommand.endsWith(QLatin1String("\\r\\n")));
    // Default quality indexes 5, 5, 2, 2 exist; names and parameters pair up.
    const int defaults[4] = {5, 5, 2, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.QualityNames[i].size(), t.QualityParams[i].size()) << i;
        EXPECT_GT(t.QualityParams[i].size(), defaults[i]) << i;
    }
    const engine::EncoderTemplates none =
        engine::LoadEncoderTemplates(QStringLiteral("/nonexistent/Fix.ini"));
    EXPECT_TRUE(none.EncodeCommands[0].isEmpty());
    EXPECT_TRUE(none.QualityNames[0].isEmpty());
}

} // namespace
