#include "recorder/encoding/song_template.h"
#include "transfer_fixture.h"

#include <QFileInfo>

namespace {

using enctest::TransferTest;

struct DelTempCase {
    const char *name;
    QString normalize; // "" = Normalize off
    QString encoder;
    bool delTemp;
    bool ok;
};

// The temporary WAV and cover go only after every step succeeded and the output exists.
TEST_F(TransferTest, DeletesTemporaryFilesOnlyAfterSuccess) {
    const QString copy = QStringLiteral("cp -- \"%1.wav\" \"%2.wav\"\\r\\n");
    const DelTempCase cases[] = {
        {"success", {}, copy, true, true},
        {"success, kept by choice", {}, copy, false, true},
        {"encoder fails after writing", {}, copy + QStringLiteral("exit 3\\r\\n"), true, false},
        {"encoder fails without output",
         {},
         QStringLiteral("cp -- \"%1.missing\" \"%2.wav\"\\r\\n"),
         true,
         false},
        {"no output written", {}, QStringLiteral("true\\r\\n"), true, false},
        {"empty output", {}, QStringLiteral(": > \"%2.wav\"\\r\\n"), true, false},
        {"encoder killed", {}, QStringLiteral("kill -9 $$\\r\\n"), true, false},
        {"normalizer fails", QStringLiteral("false\\r\\n"), copy, true, false},
        {"no template", {}, {}, true, false},
    };
    transfer.settings.UseMusicSubfolder = false;
    int n = 0;
    for (const DelTempCase &c : cases) {
        // Another song whose name starts with this one's waits beside it.
        const QString title = QStringLiteral("T%1").arg(++n);
        enctest::WriteFile(recording() + QStringLiteral("/A - ") + title + QStringLiteral(".remix.wav"),
                           "other");
        Keep(QStringLiteral("A"), title);
        transfer.templates.EncodeCommands[engine::WAV44] = c.encoder;
        transfer.templates.NormalizeCommand = c.normalize;
        transfer.settings.Normalize = !c.normalize.isEmpty();
        transfer.settings.DelTemp = c.delTemp;
        const engine::EncodeResult r = transfer.EncodeFile();
        EXPECT_EQ(r.launchCode, proc::Started) << c.name;
        EXPECT_EQ(WaitForEnd(r), c.ok) << c.name;
        const bool gone = c.ok && c.delTemp;
        EXPECT_EQ(QFileInfo::exists(r.tempBase + QStringLiteral(".wav")), !gone) << c.name;
        EXPECT_EQ(QFileInfo::exists(r.tempBase + QStringLiteral(".jpg")), !gone) << c.name;
        EXPECT_TRUE(QFileInfo::exists(r.tempBase + QStringLiteral(".remix.wav"))) << c.name;
        const QString last = LogLines().last();
        if (c.ok)
            EXPECT_EQ(last, QStringLiteral("WAV44\tA - ") + title) << c.name;
        else
            EXPECT_TRUE(last.startsWith(QStringLiteral("ERROR\tWAV44\tA - ") + title + QLatin1Char('\t')) &&
                        last.endsWith(QStringLiteral("\tkept ") + r.tempBase + QStringLiteral(".wav")))
                << c.name << ": " << last.toStdString();
    }
}

TEST_F(TransferTest, RunsNormalizerEncoderAndDeletionInOrder) {
    transfer.settings.Normalize = true;
    transfer.settings.DelTemp = true;
    transfer.templates.NormalizeCommand = QStringLiteral(
        "echo \"normalize %3 %4\" >>\"%2\"\\r\\n[ -e \"%1.wav\" ] && echo wav-there >>\"%2\"\\r\\n");
    transfer.templates.EncodeCommands[engine::MP3] =
        QStringLiteral("echo \"encode %5\" >>\"%7\"\\r\\ncp -- \"%1.wav\" \"%2.mp3\"\\r\\n");
    transfer.templates.QualityParams[0] = QStringList{QStringLiteral("-V 9"), QStringLiteral("-V 7")};
    transfer.settings.Encoder = engine::MP3;
    transfer.settings.MP3Quality = 1;
    transfer.SongCounter = 41;
    Keep(QStringLiteral("A"), QStringLiteral("B"));
    const engine::EncodeResult r = transfer.EncodeFile();
    EXPECT_EQ(r.output, r.destBase + QStringLiteral(".mp3"));
    ASSERT_TRUE(WaitForEnd(r));
    EXPECT_EQ(enctest::ReadText(logFolder() + QStringLiteral("/encode.log")),
              QStringLiteral("normalize 42 %1/\nwav-there\nencode -V 7\n").arg(recording()));
    EXPECT_FALSE(QFileInfo::exists(r.tempBase + QStringLiteral(".wav")));
    EXPECT_EQ(LogLines().last(), QStringLiteral("MP3 \tA - B"));
}

// Each hostile text is used as artist, title, station and album at once.
TEST_F(TransferTest, MediaDataReachTheEncoderAsOneArgumentEach) {
    const QString pwned = dir.filePath(QStringLiteral("pwned"));
    const QString printer = dir.filePath(QStringLiteral("print args"));
    enctest::WriteFile(printer, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n");
    QFile::setPermissions(printer, QFile::permissions(printer) | QFileDevice::ExeOwner);
    // The template puts the values in every quoting context a template may use.
    transfer.templates.EncodeCommands[engine::OggVorbis] =
        QStringLiteral("\"%1\" \"%3\" %4 '%6' album=\"%8\" --q=%5 >\"%2.ogg\"\\r\\n"
                       "cp \"%2.ogg\" \"%2.args\"\\r\\n")
            .arg(printer);
    transfer.templates.QualityParams[1] = QStringList{QStringLiteral("5")};
    transfer.settings.OggVorbisQuality = 0;
    transfer.settings.Encoder = engine::OggVorbis;
    transfer.settings.MusicFolderTemplate = QStringLiteral("%Station%");
    transfer.settings.DelTemp = true;
    const QString hostile[] = {
        QStringLiteral("say \"hi\""),
        QStringLiteral("it's"),
        QStringLiteral("$(touch %1)").arg(pwned),
        QStringLiteral("`touch %1`").arg(pwned),
        QStringLiteral("a; touch %1").arg(pwned),
        QStringLiteral("a & touch %1 &").arg(pwned),
        QStringLiteral("a | touch %1").arg(pwned),
        QStringLiteral("%1 %2"),
        QStringLiteral("%7%8"),
        QStringLiteral("a\\r\\ntouch %1\\r\\n").arg(pwned),
        QStringLiteral("-rf"),
        QStringLiteral("Ünïcödé ✓ 日本"),
        QStringLiteral("${HOME} $HOME *"),
    };
    for (const QString &v : hostile) {
        Keep(v, v, v, v);
        const engine::EncodeResult r = transfer.EncodeFile();
        WaitForEnd(r);
        // A double quote reaches the encoder as the apostrophe the song's name holds too.
        const QString expected =
            QStringLiteral("[%1]\n[%1]\n[%1]\n[album=%1]\n[--q=5]\n").arg(encoding::CleanTagValue(v));
        EXPECT_EQ(enctest::ReadText(r.destBase + QStringLiteral(".args")).toStdString(),
                  expected.toStdString());
        EXPECT_TRUE(r.output.startsWith(music() + QLatin1Char('/'))) << r.output.toStdString();
        // The printer's text is no audio of the song's length: the recording stays and the
        // unfinished output goes.
        EXPECT_TRUE(QFileInfo::exists(r.tempBase + QStringLiteral(".wav"))) << v.toStdString();
        EXPECT_FALSE(QFileInfo::exists(r.output)) << v.toStdString();
        QFile::remove(r.tempBase + QStringLiteral(".wav"));
    }
    EXPECT_FALSE(QFileInfo::exists(pwned));
}

// A song handed over while another of the same name is still being encoded gets a name of
// its own, though the first one's file does not exist yet.
TEST_F(TransferTest, JobsRunningSideBySideNeverShareADestination) {
    transfer.templates.EncodeCommands[engine::WAV44] =
        QStringLiteral("sleep 1; cp -- \"%1.wav\" \"%2.wav\"\\r\\n");
    transfer.settings.UseMusicSubfolder = false;
    Keep(QStringLiteral("A"), QStringLiteral("B"));
    const engine::EncodeResult first = transfer.EncodeFile();
    Keep(QStringLiteral("A"), QStringLiteral("B"));
    const engine::EncodeResult second = transfer.EncodeFile();
    EXPECT_EQ(first.output, music() + QStringLiteral("/A - B.wav"));
    EXPECT_EQ(second.output, music() + QStringLiteral("/A - B (2).wav"));
    ASSERT_TRUE(WaitForEnd(first));
    ASSERT_TRUE(WaitForEnd(second));
    QFile::remove(first.output); // the user moved the first song away
    Keep(QStringLiteral("A"), QStringLiteral("B"));
    const engine::EncodeResult third = transfer.EncodeFile();
    EXPECT_EQ(third.output, music() + QStringLiteral("/A - B.wav"));
    EXPECT_TRUE(WaitForEnd(third));
}

// A quality index outside its list stops the hand-over with message 908 instead of running
// the encoder without its parameters.
TEST_F(TransferTest, QualityOutsideItsListIsReported) {
    transfer.templates.EncodeCommands[engine::OggVorbis] =
        QStringLiteral("cp -- \"%1.wav\" \"%2.ogg\"\\r\\n");
    transfer.templates.QualityParams[1] = QStringList{QStringLiteral("-q 1"), QStringLiteral("-q 2")};
    transfer.settings.Encoder = engine::OggVorbis;
    for (int index : {2, -1}) {
        host.errors.clear();
        transfer.settings.OggVorbisQuality = index;
        Keep(QStringLiteral("Q"), QStringLiteral("R%1").arg(index));
        const engine::EncodeResult r = transfer.EncodeFile();
        EXPECT_EQ(r.job, 0);
        ASSERT_EQ(host.errors.size(), 1);
        EXPECT_EQ(host.errors[0].first, 908);
        EXPECT_EQ(host.errors[0].second.value(1).toInt(), 9);
        EXPECT_EQ(host.errors[0].second.value(2).toString(), QStringLiteral("Subscript out of range (9)"));
        EXPECT_TRUE(QFileInfo::exists(r.tempBase + QStringLiteral(".wav")));
    }
}

TEST_F(TransferTest, RunCommandLineSplitsWordsWithoutAShell) {
    const QString printer = dir.filePath(QStringLiteral("print to"));
    enctest::WriteFile(
        printer, "#!/bin/sh\nout=$1; shift; for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$out\"\n");
    QFile::setPermissions(printer, QFile::permissions(printer) | QFileDevice::ExeOwner);
    const QString out = dir.filePath(QStringLiteral("a b.txt"));
    const proc::JobId id =
        engine::RunCommandLine(QStringLiteral("\"%1\" \"%2\" \"x y\" $(id) ; > |").arg(printer, out));
    ASSERT_NE(id, 0);
    ASSERT_TRUE(proc::WaitFor(id, 10000));
    EXPECT_EQ(enctest::ReadText(out), QStringLiteral("[x y][$(id)][;][>][|]"));
    EXPECT_EQ(engine::RunCommandLine(QStringLiteral("\"/no such/program\" x")), 0);
}

} // namespace

// The recording and its cover go only when the encoded file holds the recording's whole
// length; a short one keeps them and logs an ERROR naming the WAV. A recording whose sizes a
// kill left wrong is read by what it holds.
TEST_F(TransferTest, RecordingIsDeletedOnlyWhenTheEncodedFileIsAsLongAsIt) {
    struct Case {
        const char *name;
        const char *command;
        bool unfinishedHeader;
        bool deleted;
    } cases[] = {
        {"whole copy", "cp -- \"%1.wav\" \"%2.wav\"\\r\\n", false, true},
        {"the first 0.3 s only", "head -c 52964 -- \"%1.wav\" >\"%2.wav\"\\r\\n", false, false},
        {"whole copy of an unfinished file", "cp -- \"%1.wav\" \"%2.wav\"\\r\\n", true, true},
    };
    transfer.settings.DelTemp = true;
    transfer.settings.Encoder = engine::WAV44;
    transfer.settings.UseMusicSubfolder = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        transfer.templates.EncodeCommands[engine::WAV44] = QString::fromLatin1(c.command);
        Keep(QStringLiteral("A"), QString::fromLatin1(c.name), QStringLiteral("Radio"), QString(), 1.0);
        const QString wav =
            recording() + QLatin1Char('/') + media.RecordedSongData.TempFileName + QStringLiteral(".wav");
        if (c.unfinishedHeader) {
            QFile f(wav);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(4);
            f.write(QByteArray("\x04\0\0\0", 4));
            f.seek(40);
            f.write(QByteArray("\0\0\0\0", 4));
        }
        const engine::EncodeResult r = transfer.EncodeFile();
        EXPECT_EQ(WaitForEnd(r), c.deleted);
        EXPECT_EQ(QFileInfo::exists(r.tempBase + QStringLiteral(".wav")), !c.deleted);
        EXPECT_EQ(QFileInfo::exists(r.tempBase + QStringLiteral(".jpg")), !c.deleted);
        const QString log = LogLines().join(u'\n');
        EXPECT_EQ(log.contains(QStringLiteral("ERROR\tWAV44\tA - ") + QLatin1String(c.name)), !c.deleted)
            << log.toStdString();
        if (!c.deleted)
            EXPECT_TRUE(log.contains(QStringLiteral("not as long as the recording\tkept ") + r.tempBase +
                                     QStringLiteral(".wav")))
                << log.toStdString();
        if (c.unfinishedHeader)
            EXPECT_TRUE(log.contains(QStringLiteral("sizes repaired"))) << log.toStdString();
    }
}

// A tag too long for an encoder's arguments is cut, with a log line, and the song still goes.
TEST_F(TransferTest, OverlongTagsAreCutNotRefused) {
    transfer.settings.Encoder = engine::WAV44;
    transfer.templates.EncodeCommands[engine::WAV44] = QStringLiteral("cp -- \"%1.wav\" \"%2.wav\"\\r\\n");
    const QString title = QString(70000, u'ü');
    Keep(QStringLiteral("A"), title);
    const engine::EncodeResult r = transfer.EncodeFile();
    ASSERT_NE(r.job, 0);
    EXPECT_EQ(media.WaitingSongData.Song.size(), 1023);
    WaitForEnd(r);
    const QString log = LogLines().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("tag INAM of 70000 characters cut to 1023")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("memory"), Qt::CaseInsensitive));
}
