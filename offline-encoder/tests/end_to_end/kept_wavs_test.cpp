// The offline encoder's window on WAVs that cannot be trusted: a leftover whose header a kill
// left wrong is encoded whole, and a song whose encoder stopped early keeps its WAV and cover
// with an ERROR in the log, though "Delete temporary files after encoding" is on.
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
    QString wav(const QString &name, double seconds, bool unfinishedHeader) {
        QByteArray bytes = testwav::ToneWav(seconds); // named from its file name
        if (unfinishedHeader) {
            // What a killed recorder of earlier versions left: RIFF 4, data 0, no tags.
            bytes = bytes.left(44 + int(seconds * 44100) * 4);
            bytes.replace(4, 4, QByteArray("\x04\0\0\0", 4));
            bytes.replace(40, 4, QByteArray("\0\0\0\0", 4));
        }
        const QString file = path(QStringLiteral("wavs/")) + name + QStringLiteral(".wav");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        QFile cover(path(QStringLiteral("wavs/")) + name + QStringLiteral(".jpg"));
        EXPECT_TRUE(cover.open(QIODevice::WriteOnly));
        cover.write("jpeg");
        return file;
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

TEST_F(KeptWavs, ALeftoverWithAWrongHeaderIsEncodedWhole) {
    const QString file = wav(QStringLiteral("Artist - Song"), 6.5, true);
    encode({file});
    const dovtest::Song song = dovtest::Probe(path(QStringLiteral("music/Artist - Song.mp3")));
    EXPECT_NEAR(song.seconds, 6.5, 0.1) << log().toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(log().contains(file + QStringLiteral(": sizes repaired"))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("\tERROR\t"))) << log().toStdString();
}

TEST_F(KeptWavs, ASongWhoseEncoderStoppedEarlyKeepsItsWavAndCover) {
    // An encoder on the PATH that gives up after two seconds of audio.
    const QString bin = path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    {
        QFile f(bin + QStringLiteral("/lame"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "for a; do shift; case \"$a\" in *.wav) head -c 352844 -- \"$a\" >\"$TMPDIR/part.wav\"; "
                "a=\"$TMPDIR/part.wav\";; esac; set -- \"$@\" \"$a\"; done\n"
                "exec \"" +
                QFile::encodeName(lame) + "\" \"$@\"\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    const QString whole = wav(QStringLiteral("Artist - Whole"), 1.5, false);
    const QString cut = wav(QStringLiteral("Artist - Cut"), 6, false);
    encode({whole, cut});

    EXPECT_NEAR(dovtest::Probe(path(QStringLiteral("music/Artist - Whole.mp3"))).seconds, 1.5, 0.1);
    EXPECT_FALSE(QFileInfo::exists(whole));
    EXPECT_TRUE(QFileInfo::exists(cut));
    EXPECT_TRUE(QFileInfo::exists(cut.chopped(4) + QStringLiteral(".jpg")));
    const QString text = log();
    EXPECT_EQ(text.count(QStringLiteral("\tERROR\t")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("not as long as the WAV\tkept ") + cut)) << text.toStdString();
}

} // namespace
