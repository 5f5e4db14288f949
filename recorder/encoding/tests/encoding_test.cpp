// The shared naming and job pieces: quality texts and their limits, song templates with and
// without %Source%, the cleaning of values read from files, and names given within one job.
#include "framework/hardcore_tools.h"
#include "recorder/encoding/destination.h"
#include "recorder/encoding/encoder_path.h"
#include "recorder/encoding/encoder_templates.h"
#include "recorder/encoding/song_name.h"
#include "recorder/encoding/song_template.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace encoding;

TEST(QualityText, PicksTheListElementOrReportsAnIndexOutside) {
    EncoderTemplates t;
    t.QualityParams[0] = {QStringLiteral("-V 9"), QStringLiteral("-V 7")}; // MP3
    t.QualityParams[3] = {QStringLiteral("-b:a 64k")};                     // WMA48
    struct Case {
        int format;
        QualityChoice q;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {WAV44, {99, 99, 99, 99}, QStringLiteral("%1")},
        {WAV48, {}, QStringLiteral("%1")},
        {MP3, {1, 0, 0, 0}, QStringLiteral("-V 7")},
        {MP3, {2, 0, 0, 0}, std::nullopt},
        {MP3, {-1, 0, 0, 0}, std::nullopt},
        {OggVorbis, {0, 0, 0, 0}, std::nullopt}, // an empty list
        {WMA48, {0, 0, 0, 0}, QStringLiteral("-b:a 64k")},
        {6, {}, std::nullopt},
        {-1, {}, std::nullopt},
    };
    for (const Case &c : cases) EXPECT_EQ(QualityText(t, c.format, c.q), c.expected) << c.format;
    EXPECT_EQ(LogWord(MP3), QStringLiteral("MP3 "));
    EXPECT_EQ(LogWord(OggVorbis), QStringLiteral("OGG "));
    EXPECT_EQ(LogWord(WAV48), QStringLiteral("WAV48"));
    EXPECT_TRUE(LogWord(6).isEmpty());
    EXPECT_EQ(JobErrorText(kSubscriptOutOfRange), QStringLiteral("Subscript out of range (9)"));
}

TEST(SongTemplate, FillsWithOrWithoutTheSource) {
    const SongFields song{QStringLiteral("Jazz"), QStringLiteral("A %Title%"), QStringLiteral("Alb"),
                          QStringLiteral("T")};
    const QString source = QStringLiteral("Web");
    EXPECT_EQ(FillTemplate(QStringLiteral("%artist%|%GENRE%|%Album%|%Source%"), song, &source),
              QStringLiteral("A T|Jazz|Alb|Web"));
    EXPECT_EQ(FillTemplate(QStringLiteral("%station% %source%"), song), QStringLiteral("Jazz %source%"));
    EXPECT_EQ(CleanTagValue(QStringLiteral("a \"b\"\r\nc\\r\\n")), QStringLiteral("a 'b'  c\\r\\n"));
    EXPECT_EQ(SongSubfolder(QStringLiteral("%Station%/../%Artist%"),
                            {QStringLiteral("R/P"), QStringLiteral(".."), {}, {}}),
              QStringLiteral("R_P"));
    // Folders made from media data are never hidden and never longer than the file system takes.
    EXPECT_EQ(SongSubfolder(QStringLiteral("%Album%"), {QStringLiteral("S"), QStringLiteral(".."),
                                                        QStringLiteral("../up"), QStringLiteral("T")}),
              QStringLiteral("___up"));
    EXPECT_EQ(SongSubfolder(QStringLiteral("%Station%/.%Artist%"),
                            {QStringLiteral(".radio"), QStringLiteral("a"), {}, {}}),
              QStringLiteral("_radio/_a"));
    EXPECT_EQ(SongSubfolder(QStringLiteral("%Station%/x"), {QString(300, QChar(0xF6)), {}, {}, {}}),
              QString(127, QChar(0xF6)) + QStringLiteral("/x"));
}

// A clash suffix never makes a name too long: beyond " (9999)" the name gives way.
TEST(UniqueName, EveryCandidateFitsWithItsSuffix) {
    const QString name(239, u'n');
    const QString last = UniqueName(name, [](const QString &) { return true; });
    EXPECT_TRUE(last.startsWith(QString(230, u'n') + QStringLiteral(" (")));
    EXPECT_LE(last.toUtf8().size(), 239 + 7);
    EXPECT_EQ(UniqueName(name, [&](const QString &n) { return n == name; }), name + QStringLiteral(" (2)"));
}

// Within one job two songs of the same name get "name" and "name (2)"; existing files are
// never chosen.
TEST(NamePlan, GivesEveryNameOnceAndAvoidsExistingFiles) {
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("A - B.mp3")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    NamePlan plan;
    EXPECT_EQ(plan.Reserve(dir.path(), QStringLiteral("A - B"), QStringLiteral(".mp3")),
              QStringLiteral("A - B (2)"));
    EXPECT_EQ(plan.Reserve(dir.path(), QStringLiteral("A - B"), QStringLiteral(".mp3")),
              QStringLiteral("A - B (3)"));
    EXPECT_EQ(plan.Reserve(dir.path(), QStringLiteral("C"), QStringLiteral(".ogg")), QStringLiteral("C"));
    EXPECT_EQ(plan.Reserve(dir.path() + QStringLiteral("/"), QStringLiteral("C"), QStringLiteral(".ogg")),
              QStringLiteral("C (2)"));
    EXPECT_EQ(plan.Reserve(dir.path(), QStringLiteral("C"), QStringLiteral(".mp3")), QStringLiteral("C"));
    plan.Release(dir.path() + QStringLiteral("//C.ogg")); // that song's encoder has ended
    EXPECT_EQ(plan.Reserve(dir.path(), QStringLiteral("C"), QStringLiteral(".ogg")), QStringLiteral("C"));
    EXPECT_EQ(OutputExtension(QStringLiteral("lame %5 \"%1.wav\" \"%2.mp3\"\\r\\n")), QStringLiteral(".mp3"));
    EXPECT_TRUE(OutputExtension(QStringLiteral("cp \"%1.wav\" \"%2\"\\r\\n")).isEmpty());
}

// The jobs search the program folder, then the encoder folder, then PATH, as the presence
// check does; a folder listed twice counts where it first stands.
TEST(JobSearchPath, ListsTheFoldersOfThePresenceCheckInItsOrder) {
    EXPECT_EQ(JobSearchPath(QStringLiteral("/opt/p"), QStringLiteral("/home/u/.local/share/sonvale/"),
                            QStringLiteral("/usr/bin::/bin:/opt/p:/home/u/.local/share/sonvale")),
              QStringLiteral("/opt/p:/home/u/.local/share/sonvale:/usr/bin:/bin"));
    EXPECT_EQ(JobSearchPath(QStringLiteral("/opt/p"), QString(), QString()), QStringLiteral("/opt/p"));
}

TEST(SongName, OneWayFromMediaDataAndFromAFilesName) {
    const QString tmpl = QStringLiteral("%Artist% - %Title%");
    const QString long251(251, u'x');
    const struct {
        const char *what;
        SongFields song;
        QString name;
    } cases[] = {
        {"empty artist",
         {QStringLiteral("R"), {}, QStringLiteral("A"), QStringLiteral("Song X")},
         QStringLiteral("Song X")},
        {"empty title", {QStringLiteral("R"), QStringLiteral("Art"), {}, {}}, QStringLiteral("Art")},
        {"nothing", {}, QString()},
        {"control characters",
         {{},
          QStringLiteral("a\x01"
                         "b"),
          {},
          QStringLiteral("\x1B[31mRed")},
         QStringLiteral("a_b - _[31mRed")},
        {"hidden", {{}, QStringLiteral(".x"), {}, QStringLiteral("y")}, QStringLiteral("_x - y")},
        {"quotes as cleaned values",
         CleanSongFields({{}, QStringLiteral("Quote \"x\""), {}, QStringLiteral("t")}),
         QStringLiteral("Quote 'x' - t")},
        {"a title of its own dashes",
         {{}, QStringLiteral("A"), {}, QStringLiteral("- B -")},
         QStringLiteral("A - - B -")},
    };
    for (const auto &c : cases) EXPECT_EQ(SongName(tmpl, c.song), c.name) << c.what;
    // Three values empty: the separators between them go too.
    EXPECT_EQ(SongName(QStringLiteral("%Station% - %Artist% - %Album% - %Title%"),
                       {QStringLiteral("S"), {}, {}, QStringLiteral("T")}),
              QStringLiteral("S - T"));

    EXPECT_EQ(OwnFileName(QString()), QStringLiteral("_"));
    EXPECT_EQ(OwnFileName(QStringLiteral(".")), QStringLiteral("_"));
    EXPECT_EQ(OwnFileName(QStringLiteral(".x")), QStringLiteral("_x"));
    EXPECT_EQ(OwnFileName(long251), QString(int(fw::kNameMaxBytes - fw::kSongNameRoom), u'x'));
    EXPECT_EQ(SongLogText({}, QStringLiteral("T")), QStringLiteral("T"));
    EXPECT_EQ(SongLogText(QStringLiteral("A"), QStringLiteral("T")), QStringLiteral("A - T"));
    EXPECT_EQ(SongLogText(QStringLiteral("A"), {}), QStringLiteral("A - "));
}
