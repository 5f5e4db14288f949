// The offline encoder's window on WAVs that cannot be trusted: a leftover whose header a kill
// left wrong is encoded whole, and a song whose encoder stopped early or failed keeps its WAV
// and cover with an ERROR in the log, though "Delete temporary files after encoding" is on,
// and leaves no file in the music folder. WAVs spelled ".WAV" encode like any other.
#include "framework/localizer.h"
#include "offline-encoder/frm_main.h"
#include "platform/ini/ini.h"
#include "probe.h"
#include "tests/support/tone_wav.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class KeptWavs : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dovtest::HaveProgram("lame") || !dovtest::HaveProgram("ffprobe"))
            GTEST_SKIP() << "lame or ffprobe missing";
        ASSERT_TRUE(root.isValid());
        for (const char *sub :
             {"home", "config/Sonvale", "data", "cache", "tmp", "music", "temp", "log", "wavs"})
            QDir().mkpath(path(QLatin1String(sub)));
        const QString ini = path(QStringLiteral("config/Sonvale/Sonvale.ini"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/Sonvale.ini"), ini));
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const std::pair<const char *, QString> options[] = {
            {"TempPath", path(QStringLiteral("temp"))},   {"MusicPath", path(QStringLiteral("music"))},
            {"LogFilePath", path(QStringLiteral("log"))}, {"Encoder", QStringLiteral("1")},
            {"UseMusicSubfolder", QStringLiteral("0")},   {"DelTemp", QStringLiteral("1")},
        };
        ASSERT_TRUE(ini::WriteString(ini, QStringLiteral("General"), QStringLiteral("Language"),
                                     QStringLiteral("english")));
        for (const auto &[key, value] : options)
            ASSERT_TRUE(ini::WriteString(ini, QStringLiteral("Options"), QLatin1String(key), value));
        const std::pair<const char *, QString> env[] = {
            {"HOME", path(QStringLiteral("home"))},
            {"XDG_CONFIG_HOME", path(QStringLiteral("config"))},
            {"XDG_DATA_HOME", path(QStringLiteral("data"))},
            {"XDG_CACHE_HOME", path(QStringLiteral("cache"))},
            {"TMPDIR", path(QStringLiteral("tmp"))},
        };
        for (const auto &[name, value] : env) {
            saved.append({name, qgetenv(name)});
            qputenv(name, QFile::encodeName(value));
        }
        saved.append({"PATH", qgetenv("PATH")});
    }
    void TearDown() override {
        for (const auto &[name, value] : saved) qputenv(name, value);
    }

    QString path(const QString &sub) const { return root.filePath(sub); }
    // A WAV with a cover in wavs/. riffSize: the RIFF size a header that was never updated
    // claims (its data size then says 0); 0 for a finished file.
    QString wav(const QString &name, double seconds, std::uint32_t riffSize = 0,
                const QList<QPair<QByteArray, QByteArray>> &info = {},
                const QString &ext = QStringLiteral(".wav")) {
        QByteArray bytes = testwav::ToneWav(seconds, info);
        if (riffSize != 0) {
            bytes = bytes.left(44 + int(seconds * 44100) * 4);
            const char le[4] = {char(riffSize & 0xFF), char((riffSize >> 8) & 0xFF),
                                char((riffSize >> 16) & 0xFF), char(riffSize >> 24)};
            bytes.replace(4, 4, QByteArray(le, 4));
            bytes.replace(40, 4, QByteArray("\0\0\0\0", 4));
        }
        const QString file = path(QStringLiteral("wavs/")) + name + ext;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        QFile cover(path(QStringLiteral("wavs/")) + name + QStringLiteral(".jpg"));
        EXPECT_TRUE(cover.open(QIODevice::WriteOnly));
        cover.write("jpeg");
        return file;
    }
    // An encoder on the PATH in place of lame: the shell text given, run with lame's arguments.
    void fakeLame(const QByteArray &script) {
        const QString bin = path(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile f(bin + QStringLiteral("/lame"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script);
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    }
    QStringList music(const QString &sub = {}) const {
        return QDir(path(QStringLiteral("music/")) + sub)
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Opens the window on the files, presses Start and waits for the job to end.
    void encode(const QStringList &files) {
        auto *window = new dov::frmMain(QStringLiteral(SONVALE_BIN_DIR), files);
        window->Load();
        ASSERT_FALSE(window->EndedEarly());
        window->cmdStart->click();
        ASSERT_EQ(window->Encoder().Jobs().size(), 1);
        const proc::JobId job = window->Encoder().Jobs()[0].job;
        for (int i = 0; i < 1200 && proc::Status(job).state == proc::JobState::Running; ++i)
            QTest::qWait(100);
        QTest::qWait(300); // the job's end is handled
        window->cmdStop->click();
        QTest::qWait(10);
    }
    QString log() const {
        QString text;
        const QDir logs(path(QStringLiteral("log")));
        for (const QString &f : logs.entryList({QStringLiteral("????????.log")}, QDir::Files)) {
            QFile l(logs.filePath(f));
            if (l.open(QIODevice::ReadOnly)) text += QString::fromUtf8(l.readAll());
        }
        return text;
    }

    QTemporaryDir root;
    QList<std::pair<const char *, QByteArray>> saved;
};

// Headers that were never updated: a RIFF size short of the data chunk, and one that is right
// for a file without audio, both with a data size of 0 and the audio after them.
TEST_F(KeptWavs, ALeftoverWithAWrongHeaderIsEncodedWhole) {
    for (const std::uint32_t riffSize : {4u, 36u}) {
        SCOPED_TRACE(riffSize);
        const QString file = wav(QStringLiteral("Artist - Song %1").arg(riffSize), 6.5, riffSize);
        encode({file});
        const dovtest::Song song =
            dovtest::Probe(path(QStringLiteral("music/Artist - Song %1.mp3").arg(riffSize)));
        EXPECT_NEAR(song.seconds, 6.5, 0.1) << log().toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(log().contains(file + QStringLiteral(": sizes repaired"))) << log().toStdString();
        EXPECT_FALSE(log().contains(QStringLiteral("\tERROR\t"))) << log().toStdString();
    }
}

TEST_F(KeptWavs, ASongWhoseEncoderStoppedEarlyKeepsItsWavAndCover) {
    // An encoder that gives up after two seconds of audio.
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    fakeLame("for a; do shift; case \"$a\" in *.wav) head -c 352844 -- \"$a\" >\"$TMPDIR/part.wav\"; "
             "a=\"$TMPDIR/part.wav\";; esac; set -- \"$@\" \"$a\"; done\n"
             "exec \"" +
             QFile::encodeName(lame) + "\" \"$@\"\n");
    const QString whole = wav(QStringLiteral("Artist - Whole"), 1.5);
    const QString cut = wav(QStringLiteral("Artist - Cut"), 6);
    encode({whole, cut});

    EXPECT_NEAR(dovtest::Probe(path(QStringLiteral("music/Artist - Whole.mp3"))).seconds, 1.5, 0.1);
    EXPECT_EQ(music(), QStringList{QStringLiteral("Artist - Whole.mp3")}) << "the short MP3 is removed";
    EXPECT_FALSE(QFileInfo::exists(whole));
    EXPECT_TRUE(QFileInfo::exists(cut));
    EXPECT_TRUE(QFileInfo::exists(cut.chopped(4) + QStringLiteral(".jpg")));
    const QString text = log();
    EXPECT_EQ(text.count(QStringLiteral("\tERROR\t")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("not as long as the WAV\tkept ") + cut)) << text.toStdString();
}

// An encoder that writes part of a song and fails leaves nothing in the music folder; the WAV
// and its cover stay, and the log names the WAV, in the user's language.
TEST_F(KeptWavs, AFailedEncoderLeavesNoFileBehind) {
    fakeLame("for a; do last=$a; done\nhead -c 20000 /dev/zero >\"$last\"\nexit 1\n");
    const struct {
        const char *language, *line;
    } cases[] = {{"english", "\tERROR\tMP3 \tArtist - Failed\texit code 1\tkept "},
                 {"deutsch", "\tERROR\tMP3 \tArtist - Failed\tExitcode 1\tbehalten: "}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(ini::WriteString(path(QStringLiteral("config/Sonvale/Sonvale.ini")), QStringLiteral("General"),
                                     QStringLiteral("Language"), QLatin1String(c.language)));
        for (const QString &f : QDir(path(QStringLiteral("log"))).entryList(QDir::Files))
            QFile::remove(path(QStringLiteral("log/")) + f);
        const QString file = wav(QStringLiteral("Artist - Failed"), 2);
        // The texts come from the program folder's file of the language the window reads.
        fw::SetLanguageFolder(QStringLiteral(SONVALE_BIN_DIR));
        fw::ReleaseLocalizer();
        encode({file});
        fw::ReleaseLocalizer();
        fw::SetLanguageFolder(QString());
        EXPECT_TRUE(music().isEmpty()) << music().join(u' ').toStdString();
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_TRUE(QFileInfo::exists(file.chopped(4) + QStringLiteral(".jpg")));
        const QString text = log();
        EXPECT_EQ(text.count(QStringLiteral("\tERROR\t")), 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.line) + file)) << text.toStdString();
    }
}

// "Up - Case.WAV" is encoded from the file as it is spelled and deleted afterwards with its
// cover; a WAV with a station but no title goes into the station's subfolder under its own name.
TEST_F(KeptWavs, WavsOfAnyLetterCaseAndUntitledStationSongsAreEncodedIntoTheirFolders) {
    ASSERT_TRUE(ini::WriteString(path(QStringLiteral("config/Sonvale/Sonvale.ini")),
                                 QStringLiteral("Options"), QStringLiteral("UseMusicSubfolder"),
                                 QStringLiteral("1")));
    const QString upper = wav(QStringLiteral("Up - Case"), 1.5, 0, {}, QStringLiteral(".WAV"));
    const QString mixed = wav(QStringLiteral("Mixed - Case"), 1.5, 0, {}, QStringLiteral(".Wav"));
    const QString untitled =
        wav(QStringLiteral("Track 7"), 2, 0, {{"IGNR", "Jazz Radio"}, {"IART", "Someone"}});
    encode({upper, mixed, untitled});

    const QString text = log();
    EXPECT_FALSE(text.contains(QStringLiteral("\tERROR\t"))) << text.toStdString();
    EXPECT_NEAR(dovtest::Probe(path(QStringLiteral("music/Up - Case.mp3"))).seconds, 1.5, 0.1);
    EXPECT_NEAR(dovtest::Probe(path(QStringLiteral("music/Mixed - Case.mp3"))).seconds, 1.5, 0.1);
    const dovtest::Song song = dovtest::Probe(path(QStringLiteral("music/Jazz Radio/Track 7.mp3")));
    EXPECT_NEAR(song.seconds, 2, 0.1) << music().join(u' ').toStdString();
    EXPECT_EQ(song.tags.value(QStringLiteral("artist")), QStringLiteral("Someone"));
    EXPECT_EQ(song.tags.value(QStringLiteral("genre")), QStringLiteral("Jazz Radio"));
    for (const QString &f : {upper, mixed, untitled}) {
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
        EXPECT_FALSE(QFileInfo::exists(f.chopped(4) + QStringLiteral(".jpg"))) << f.toStdString();
    }
}

} // namespace
