// The offline encoder reads the recorder's settings files and never writes them.
#include "dovrane_fixture.h"
#include "offline-encoder/encoder_settings.h"

#include <QFileInfo>

namespace {

using dovtest::DovraneTest;
using dovtest::ReadText;
using dovtest::WriteFile;

class Settings : public DovraneTest {
protected:
    dov::EncoderSettings s;
    QList<bool> delTempReads;
    void Load() {
        dov::LoadEncoderSettings(s, programFolder, QStringLiteral("Sonvale"),
                                 [this](bool on) { delTempReads << on; });
    }
};

TEST_F(Settings, ReadsBothFilesWithTheirDefaultsAndNeverWrites) {
    FixedIni(
        "Normalize=norm\\r\\n\r\nWAV44=w44\\r\\n\r\nWAV48=w48\\r\\n\r\nWMA44=m44\\r\\n\r\nWMA48=m48\\r\\n\r\n"
        "MP3=mp3\\r\\n\r\nOggVorbis=ogg\\r\\n",
        "MP3=-V 9;-V 7\r\nOggVorbis=\r\n");
    UserIni("MusicFolderTemplate=%Artist%\r\nMP3Quality=1\r\nEncoder=2\r\n",
            "LogToFile=0\r\nLanguage=deutsch\r\n");
    const QByteArray before = ReadText(userIni).toUtf8();
    Load();
    EXPECT_EQ(s.templates.NormalizeCommand, QStringLiteral("norm\\r\\n"));
    const char *commands[] = {"w44", "mp3", "ogg", "m44", "m48", "w48"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.templates.EncodeCommands[i], QLatin1String(commands[i]) + QStringLiteral("\\r\\n"));
    EXPECT_EQ(s.templates.QualityParams[0], (QStringList{QStringLiteral("-V 9"), QStringLiteral("-V 7")}));
    EXPECT_TRUE(s.templates.QualityParams[1].isEmpty());
    EXPECT_FALSE(fw::app().LogToFile);
    EXPECT_EQ(fw::Language(), QStringLiteral("deutsch"));
    EXPECT_EQ(fw::app().Paths[fw::TempPath], temp);
    EXPECT_EQ(fw::app().Paths[fw::MusicPath], music);
    EXPECT_EQ(fw::app().Paths[fw::LogFilePath], logs);
    EXPECT_TRUE(s.UseMusicSubfolder);
    EXPECT_EQ(s.MusicFolderTemplate, QStringLiteral("%Artist%"));
    EXPECT_EQ(s.MusicFileTemplate, QStringLiteral("%Artist% - %Title%"));
    EXPECT_FALSE(s.Normalize);
    EXPECT_TRUE(s.DelTemp); // the offline encoder's default
    EXPECT_EQ(s.quality.MP3Quality, 1);
    EXPECT_EQ(s.quality.OggVorbisQuality, 5);
    EXPECT_EQ(s.quality.WMA44Quality, 2);
    EXPECT_EQ(s.quality.WMA48Quality, 2);
    EXPECT_EQ(s.Encoder, 2);
    EXPECT_EQ(ReadText(userIni).toUtf8(), before);
}

TEST_F(Settings, WithoutAnyIniEveryDefaultApplies) {
    QFile::remove(userIni);
    QFile::remove(programFolder + QStringLiteral("/Sonvale.ini"));
    Load();
    EXPECT_TRUE(fw::app().LogToFile);
    EXPECT_TRUE(fw::Language().isEmpty());
    EXPECT_EQ(fw::app().Paths[fw::TempPath], home.path(QStringLiteral("tmp")));
    EXPECT_EQ(fw::app().Paths[fw::LogFilePath], home.path(QStringLiteral("config/Sonvale")));
    EXPECT_EQ(s.MusicFolderTemplate, QStringLiteral("%Genre%"));
    EXPECT_TRUE(s.templates.EncodeCommands[0].isEmpty());
    EXPECT_EQ(s.Encoder, 0);
    EXPECT_EQ(delTempReads, QList<bool>{true});
}

// The template is copied only when the user INI is missing or empty.
TEST_F(Settings, MissingOrEmptyUserIniIsCopiedFromTheTemplate) {
    for (bool empty : {false, true}) {
        QFile::remove(userIni);
        if (empty) {
            ASSERT_TRUE(WriteFile(userIni, {}));
        }
        s = {};
        Load();
        EXPECT_EQ(ReadText(userIni), ReadText(programFolder + QStringLiteral("/Sonvale.ini")));
        EXPECT_FALSE(s.DelTemp); // the template says DelTemp=0
    }
    UserIni("DelTemp=1\r\n");
    const QString mine = ReadText(userIni);
    Load();
    EXPECT_EQ(ReadText(userIni), mine);
}

// DelTemp is read once per run; out-of-range numbers keep the value they had.
TEST_F(Settings, DelTempOnceAndSixteenBitNumbers) {
    UserIni("DelTemp=0\r\nMP3Quality=40000\r\nWMA44Quality=-3\r\nEncoder=70000\r\n");
    Load();
    EXPECT_FALSE(s.DelTemp);
    EXPECT_EQ(s.quality.MP3Quality, 0); // nothing read before
    EXPECT_EQ(s.quality.WMA44Quality, -3);
    EXPECT_EQ(s.Encoder, 0);
    UserIni("DelTemp=1\r\nMP3Quality=3\r\nEncoder=1\r\n");
    Load();
    UserIni("DelTemp=1\r\nMP3Quality=40000\r\nEncoder=-40000\r\n");
    Load();
    EXPECT_FALSE(s.DelTemp);
    EXPECT_EQ(s.quality.MP3Quality, 3);
    EXPECT_EQ(s.Encoder, 1);
    EXPECT_EQ(delTempReads, QList<bool>{false});
}

} // namespace
