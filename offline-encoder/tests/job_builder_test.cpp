// The offline job through the real process path: names from tags or file names, values that
// reach the encoder as one argument each, sources deleted only after success, no job file
// left behind, and jobs that cannot be built or started reported with the list kept.
#include "dovrane_fixture.h"
#include "offline-encoder/encode_files.h"
#include "recorder/encoding/song_template.h"

#include <QFileInfo>
#include <QThread>
#include <QTime>
#include <sys/stat.h>

namespace {

using dovtest::DovraneTest;
using dovtest::ReadText;
using dovtest::WriteFile;

class JobBuilder : public DovraneTest {
protected:
    void SetUp() override {
        DovraneTest::SetUp();
        made = std::make_unique<dov::OfflineEncoder>(settings, programFolder, QStringLiteral("Sonvale"));
        made->showError = [this](int message, const QVariantList &params) {
            errors.append({message, params});
        };
        made->jobEnded = [this](const dov::StartedJob &j, const proc::JobStatus &) { ended << j.job; };
    }

    // Starts the job for files and waits for its end; the job's songs in list order.
    QList<dov::JobSong> Run(const QStringList &files) {
        made->FileList = files;
        EXPECT_TRUE(made->EncodeFiles());
        EXPECT_TRUE(made->FileList.isEmpty());
        if (made->Jobs().isEmpty()) return {};
        const dov::StartedJob job = made->Jobs().last();
        EXPECT_TRUE(WaitForJob(job.job, [&] { return ended.contains(job.job); })) << "job did not end";
        return job.songs;
    }
    QString Wav(const QString &name, const QList<QPair<QByteArray, QByteArray>> &info = {},
                double seconds = 0.1) {
        const QString path = recording + u'/' + name;
        EXPECT_TRUE(WriteFile(path, testwav::ToneWav(seconds, info)));
        return path;
    }
    // Job files and result files of this program in the job folder.
    QStringList JobFiles() const {
        return QDir(home.path(QStringLiteral("tmp"))).entryList({QStringLiteral("Sonvale*")}, QDir::Files);
    }

    dov::EncoderSettings settings;
    std::unique_ptr<dov::OfflineEncoder> made;
    QList<QPair<int, QVariantList>> errors;
    QList<proc::JobId> ended;
};

// Each hostile text is station, artist, album and title of one file at once; the files lie
// in a folder whose name is hostile too. One job encodes them all.
TEST_F(JobBuilder, TagsAndPathsReachTheEncoderAsOneArgumentEach) {
    const QString pwned = home.path(QStringLiteral("pwned"));
    FixedIni(
        "MP3=\"" + printer.toUtf8() +
            "\" \"%2.mp3\" \"%1\" \"%3\" %4 '%6' album=\"%8\" --q=%5\\r\\ncp \"%2.mp3\" \"%2.args\"\\r\\n",
        "MP3=5");
    UserIni("Encoder=1\r\nMP3Quality=0\r\nMusicFolderTemplate=%Station%\r\nDelTemp=1\r\n");
    struct Case {
        QByteArray stored;
        QString received;
    };
    const Case cases[] = {
        {"say \"hi\"", QStringLiteral("say 'hi'")},
        {"it's", QStringLiteral("it's")},
        {"$(touch " + pwned.toUtf8() + ")", QStringLiteral("$(touch %1)").arg(pwned)},
        {"`touch " + pwned.toUtf8() + "`", QStringLiteral("`touch %1`").arg(pwned)},
        {"a; touch " + pwned.toUtf8(), QStringLiteral("a; touch %1").arg(pwned)},
        {"a | touch " + pwned.toUtf8(), QStringLiteral("a | touch %1").arg(pwned)},
        {"line\nbreak\rhere", QStringLiteral("line break here")},
        {"a\\r\\ntouch " + pwned.toUtf8() + "\\r\\n", QStringLiteral("a\\r\\ntouch %1\\r\\n").arg(pwned)},
        {"%2 %1 %7", QStringLiteral("%2 %1 %7")},
        {"-rf", QStringLiteral("-rf")},
        {"\xC3\x9Cn\xC3\xAF c\xC3\xB6"
         "d\xC3\xA9 \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC",
         QStringLiteral("Ünï cödé ✓ 日本")},
        {QByteArray("Pop\0junk", 8), QStringLiteral("Pop")},
    };
    const QString folder =
        recording + QStringLiteral("/r\\nn \"q\" $(touch ") + pwned + QStringLiteral(") ;|'");
    QStringList files;
    int n = 0;
    for (const Case &c : cases) {
        const QString path = folder + QStringLiteral("/-%1 %2 \\r\\n.wav").arg(++n);
        ASSERT_TRUE(WriteFile(
            path,
            testwav::ToneWav(
                0.1, {{"IGNR", c.stored}, {"IART", c.stored}, {"IALB", c.stored}, {"INAM", c.stored}})));
        files << path;
    }
    const QList<dov::JobSong> songs = Run(files);
    ASSERT_EQ(songs.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < songs.size(); ++i) {
        const QString &v = cases[i].received;
        SCOPED_TRACE(v.toStdString());
        const QString expected =
            QStringLiteral("[%1]\n[%2]\n[%2]\n[%2]\n[album=%2]\n[--q=5]\n").arg(files[i].chopped(4), v);
        EXPECT_EQ(ReadText(songs[i].destBase + QStringLiteral(".args")).toStdString(),
                  expected.toStdString());
        EXPECT_TRUE(songs[i].output.startsWith(music + u'/')) << songs[i].output.toStdString();
        // The printer's text is no audio of the WAV's length: the source stays and the
        // unfinished output goes.
        EXPECT_TRUE(QFileInfo::exists(files[i]));
        EXPECT_FALSE(QFileInfo::exists(songs[i].output));
    }
    EXPECT_FALSE(QFileInfo::exists(pwned));
    EXPECT_TRUE(JobFiles().isEmpty()) << JobFiles().join(u' ').toStdString();
}

// One job over files that fail in different ways: where something failed the source stays
// and the log says why, the other files still encode, and no job file is left behind.
TEST_F(JobBuilder, FailedFilesKeepTheirSourcesAndTheOthersStillEncode) {
    // Fails, writes nothing or writes an empty file when the title says so; else copies.
    const QString enc = home.path(QStringLiteral("enc"));
    WriteFile(enc, "#!/bin/sh\ncase \"$3\" in\n*FAIL*) echo failing; exit 3;;\n*NOOUT*) exit 0;;\n"
                   "*EMPTY*) : > \"$2\"; exit 0;;\nesac\ncp -- \"$1\" \"$2\"\n");
    QFile::setPermissions(enc, QFile::permissions(enc) | QFileDevice::ExeOwner);
    FixedIni("WAV44=\"" + enc.toUtf8() + "\" \"%1.wav\" \"%2.wav\" \"%4\"\\r\\n");
    logs = home.path(QStringLiteral("not yet/logs")); // the job creates the log folder
    UserIni("Encoder=0\r\nDelTemp=1\r\nMusicFolderTemplate=%Station%\r\n");
    ASSERT_TRUE(WriteFile(music + QStringLiteral("/Blocked"), "a file where the subfolder would be"));
    ASSERT_TRUE(WriteFile(music + QStringLiteral("/Pre - Existing.wav"), "someone else's song"));

    struct Case {
        const char *file, *station, *artist, *title;
        bool encoded;
        const char *destName; // under the music folder
    };
    const Case cases[] = {
        {"1.wav", "", "Ok", "One", true, "Ok - One.wav"},
        {"2.wav", "", "Enc", "FAIL", false, "Enc - FAIL.wav"},
        {"3.wav", "", "Enc", "NOOUT", false, "Enc - NOOUT.wav"},
        {"4.wav", "", "Enc", "EMPTY", false, "Enc - EMPTY.wav"},
        {"5.wav", "Blocked", "In", "Blocked", false, "Blocked/In - Blocked.wav"},
        {"6.wav", "", "Dup", "Same", true, "Dup - Same.wav"},
        {"7.wav", "", "Dup", "Same", true, "Dup - Same (2).wav"},
        {"8.wav", "", "Pre", "Existing", true, "Pre - Existing (2).wav"},
        {"9.wav", "", "Ok", "Two", true, "Ok - Two.wav"},
    };
    QStringList files;
    QList<qint64> sizes;
    for (const Case &c : cases) {
        const QString base = recording + u'/' + QLatin1String(c.file).chopped(4);
        files << Wav(QLatin1String(c.file), dovtest::Tags(QLatin1String(c.station), QLatin1String(c.artist),
                                                          {}, QLatin1String(c.title)));
        sizes << QFileInfo(files.last()).size();
        ASSERT_TRUE(WriteFile(base + QStringLiteral(".jpg"), "cover"));
    }
    const QList<dov::JobSong> songs = Run(files);
    ASSERT_EQ(songs.size(), qsizetype(std::size(cases)));
    const QStringList log = LogLines();
    for (qsizetype i = 0; i < songs.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(songs[i].output, music + u'/' + QLatin1String(c.destName));
        EXPECT_EQ(QFileInfo::exists(files[i]), !c.encoded);
        EXPECT_EQ(QFileInfo::exists(files[i].chopped(4) + QStringLiteral(".jpg")), !c.encoded);
        if (c.encoded) {
            EXPECT_EQ(QFileInfo(songs[i].output).size(), sizes[i]);
        }
        const QString error = QStringLiteral("ERROR\tWAV44\t%1\t").arg(QLatin1String(c.file).chopped(4));
        const bool logged = std::any_of(log.begin(), log.end(), [&](const QString &l) {
            return l.startsWith(error) && l.endsWith(QStringLiteral("\tkept ") + files[i]);
        });
        EXPECT_EQ(logged, !c.encoded) << log.join(u'\n').toStdString();
    }
    EXPECT_EQ(ReadText(music + QStringLiteral("/Pre - Existing.wav")), QStringLiteral("someone else's song"));
    const QString encodeLog = ReadText(logs + QStringLiteral("/encode.log"));
    EXPECT_TRUE(encodeLog.contains(QStringLiteral("failing"))) << encodeLog.toStdString();
    EXPECT_TRUE(encodeLog.contains(QStringLiteral("kept ") + files[1])) << encodeLog.toStdString();
    EXPECT_TRUE(JobFiles().isEmpty()) << JobFiles().join(u' ').toStdString();
}

// Names and values from the tags, else from the file name at its first " - "; files without
// a title keep their own names, as the recorder's unnamed songs do.
TEST_F(JobBuilder, NamesComeFromTagsOrTheFileName) {
    FixedIni("WAV44=\"" + printer.toUtf8() +
             "\" \"%2.txt\" \"%3\" \"%4\" \"%6\" \"%8\"\\r\\ncp \"%2.txt\" \"%2.args\"\\r\\n");
    UserIni("Encoder=0\r\nDelTemp=0\r\n");
    struct Case {
        const char *file;
        QList<QPair<QByteArray, QByteArray>> info;
        const char *dest;   // under the music folder, without ".txt"
        const char *values; // artist, title, station, album as the encoder gets them
    };
    const Case cases[] = {
        {"X - Y.wav", dovtest::Tags({}, QStringLiteral("A"), {}, QStringLiteral("B")), "A - B", "[A][B][][]"},
        {"A - B - C.wav", {}, "A - B - C", "[A][B - C][][]"},
        {"Track.wav", {}, "Track", "[][][][]"},
        {"240305070809.wav", {}, "240305070809", "[][][][]"},
        {"empty station.wav",
         dovtest::Tags({}, QStringLiteral("Art"), QStringLiteral("Alb"), QStringLiteral("Tit")), "Art - Tit",
         "[Art][Tit][][Alb]"},
        {"F - G.wav", {{"IGNR", "Jazz"}}, "Jazz/F - G", "[F][G][Jazz][]"},
        {"station only.wav", {{"IGNR", "Jazz"}, {"IART", "Solo"}}, "Jazz/station only", "[Solo][][Jazz][]"},
        {"quote.wav",
         dovtest::Tags(QStringLiteral("St\"a"), QStringLiteral("A\"B"), {}, QStringLiteral("C/D")),
         "St'a/A'B - C_D", "[A'B][C/D][St'a][]"},
        {"upper.WAV", dovtest::Tags({}, QStringLiteral("Up"), {}, QStringLiteral("Case")), "Up - Case",
         "[Up][Case][][]"},
    };
    QStringList files;
    for (const Case &c : cases) files << Wav(QLatin1String(c.file), c.info);
    files.insert(1, recording + QStringLiteral("/song.mp3"));
    files.insert(2, QString());
    const QList<dov::JobSong> songs = Run(files);
    ASSERT_EQ(songs.size(), qsizetype(std::size(cases)));
    QStringList words;
    for (qsizetype i = 0; i < songs.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(songs[i].destBase, music + u'/' + QString::fromUtf8(c.dest));
        EXPECT_EQ(ReadText(songs[i].destBase + QStringLiteral(".args")).remove(u'\n'),
                  QLatin1String(c.values));
        words << QStringLiteral("WAV44\t") + QString::fromUtf8(c.file).chopped(4);
    }
    const QStringList log = LogLines();
    ASSERT_GE(log.size(), words.size() + 1);
    EXPECT_EQ(log.mid(0, words.size()), words); // skipped entries have no line
    EXPECT_TRUE(log.at(words.size()).startsWith(QStringLiteral("EXEC\t"))) << log.join(u'\n').toStdString();
}

TEST_F(JobBuilder, OfflineTemplateHasNoSourcePlaceholder) {
    EXPECT_EQ(dov::FillTemplate(QStringLiteral("%ARTIST% - %source% %genre%"),
                                {QStringLiteral("St"), QStringLiteral("A"), {}, QStringLiteral("T")}),
              QStringLiteral("A - %source% St"));
}

TEST_F(JobBuilder, NormalizerGetsTheTimeAndTheSourceFolder) {
    const QString out = home.path(QStringLiteral("normalized"));
    FixedIni("Normalize=\"" + printer.toUtf8() + "\" \"" + out.toUtf8() +
             "\" \"%1\" \"%3\" \"%4\"\\r\\n\r\nWAV48=cp -- \"%1.wav\" \"%2.wav\"\\r\\n");
    UserIni("Encoder=5\r\nNormalize=1\r\n");
    const QString before = QTime::currentTime().toString(QStringLiteral("hhmmss"));
    const QString wav = Wav(QStringLiteral("N - M.wav"));
    const QList<dov::JobSong> songs = Run({wav});
    const QString after = QTime::currentTime().toString(QStringLiteral("hhmmss"));
    ASSERT_EQ(songs.size(), 1);
    const QStringList got = ReadText(out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0], u'[' + wav.chopped(4) + u']');
    EXPECT_TRUE(got[1] == u'[' + before + u']' || got[1] == u'[' + after + u']') << got[1].toStdString();
    EXPECT_EQ(got[2], u'[' + recording + QStringLiteral("/]"));
    EXPECT_TRUE(QFileInfo::exists(music + QStringLiteral("/N - M.wav")))
        << ReadText(logs + QStringLiteral("/encode.log")).toStdString();
}

TEST_F(JobBuilder, AListWithoutWavFilesStillRunsAnEmptyJob) {
    FixedIni("WAV44=false\\r\\n");
    const QList<dov::JobSong> songs = Run({recording + QStringLiteral("/a.mp3"), QString()});
    EXPECT_TRUE(songs.isEmpty());
    const QStringList log = LogLines();
    ASSERT_EQ(log.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("EXEC\t") + home.path(QStringLiteral("tmp/Sonvale"))));
    EXPECT_TRUE(JobFiles().isEmpty());
}

// A WAV named on the command line that is not there is said so, and not handed to the job;
// the others are encoded.
TEST_F(JobBuilder, AMissingWavIsLoggedAsMissingAndLeftOutOfTheJob) {
    FixedIni("WAV44=cp -- \"%1.wav\" \"%2.wav\"\\r\\n");
    const QString missing = recording + QStringLiteral("/Missing - File.wav");
    const QList<dov::JobSong> songs = Run({missing, Wav(QStringLiteral("There - Is.wav"))});
    ASSERT_EQ(songs.size(), 1);
    EXPECT_EQ(songs[0].name, QStringLiteral("There - Is"));
    const QStringList log = LogLines();
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR\tWAV44\tMissing - File\t") + missing +
                             QStringLiteral(" does not exist")))
        << log.join(u'\n').toStdString();
    for (const QString &l : log) EXPECT_FALSE(l.contains(QStringLiteral("kept ") + missing)) << l.toStdString();
}

// The job file is created new with mode 0600 and never through a link planted at its name.
TEST_F(JobBuilder, JobFileIsPrivateAndNeverFollowsALink) {
    FixedIni("WAV44=sleep 1; cp -- \"%1.wav\" \"%2.wav\"\\r\\n");
    const QString victim = home.path(QStringLiteral("victim"));
    ASSERT_TRUE(WriteFile(victim, "keep me"));
    const QString jobs = home.path(QStringLiteral("tmp"));
    const QTime now = QTime::currentTime();
    for (int s = 0; s < 3; ++s)
        QFile::link(victim, jobs + QStringLiteral("/Sonvale") +
                                now.addSecs(s).toString(QStringLiteral("hhmmss")) + QStringLiteral(".sh"));
    made->FileList = {Wav(QStringLiteral("L - M.wav"))};
    ASSERT_TRUE(made->EncodeFiles());
    const dov::StartedJob job = made->Jobs().last();
    EXPECT_TRUE(job.jobFile.endsWith(QStringLiteral("_2.sh"))) << job.jobFile.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(job.jobFile).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::lstat(QFile::encodeName(job.resultsFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(WaitForJob(job.job, [&] { return ended.contains(job.job); }));
    EXPECT_EQ(ReadText(victim), QStringLiteral("keep me"));
    EXPECT_TRUE(QFileInfo::exists(music + QStringLiteral("/L - M.wav")));
    EXPECT_FALSE(QFileInfo::exists(job.jobFile));
    EXPECT_FALSE(QFileInfo::exists(job.resultsFile));
}

// A job that cannot be built, written or started shows 908 and keeps the list.
TEST_F(JobBuilder, JobsThatCannotStartAreReportedAndKeepTheList) {
    FixedIni("MP3=cp -- \"%1.wav\" \"%2.mp3\" %5\\r\\nWAV44=true\\r\\n", "MP3=-V 9;-V 7");
    const QString wav = Wav(QStringLiteral("K - L.wav"));
    struct Case {
        const char *name;
        QByteArray options;
        bool jobFolderUsable;
        int code;
    };
    const Case cases[] = {
        {"quality index outside its list", "Encoder=1\r\nMP3Quality=2\r\n", true, 9},
        {"negative quality index", "Encoder=1\r\nMP3Quality=-1\r\n", true, 9},
        {"format outside 0 to 5", "Encoder=6\r\n", true, 9},
        {"job folder not writable", "Encoder=0\r\n", false, 0},
    };
    const QByteArray jobs = qgetenv("TMPDIR");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        UserIni(c.options);
        if (!c.jobFolderUsable) qputenv("TMPDIR", "/proc"); // no file can be made there, not even by root
        made->FileList = {wav};
        EXPECT_FALSE(made->EncodeFiles());
        qputenv("TMPDIR", jobs);
        EXPECT_EQ(made->FileList, QStringList{wav});
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0].first, 908);
        EXPECT_EQ(errors[0].second.value(0).toString(), temp);
        if (c.code) {
            EXPECT_EQ(errors[0].second.value(1).toInt(), c.code);
        } else {
            EXPECT_NE(errors[0].second.value(1).toInt(), 0);
        }
        EXPECT_FALSE(errors[0].second.value(2).toString().isEmpty());
        EXPECT_TRUE(made->Jobs().isEmpty());
        EXPECT_TRUE(JobFiles().isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(wav));
}

// Closing deletes the files this run wrote, and only those: the running job then ends after
// the song it is encoding.
TEST_F(JobBuilder, DeletingTheJobFileStopsTheJobAfterTheCurrentSong) {
    const QString started = home.path(QStringLiteral("started"));
    FixedIni("WAV44=touch \"" + started.toUtf8() + "\"; sleep 1; cp -- \"%1.wav\" \"%2.wav\"\\r\\n");
    UserIni("Encoder=0\r\nDelTemp=1\r\n");
    const QString jobs = home.path(QStringLiteral("tmp"));
    ASSERT_TRUE(WriteFile(jobs + QStringLiteral("/Sonvale000000.sh"), "not ours"));
    made->FileList = {Wav(QStringLiteral("A - 1.wav")), Wav(QStringLiteral("A - 2.wav")),
                      Wav(QStringLiteral("A - 3.wav"))};
    ASSERT_TRUE(made->EncodeFiles());
    const dov::StartedJob job = made->Jobs().last();
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(started) && t.elapsed() < 10000) QThread::msleep(10);
    ASSERT_TRUE(QFileInfo::exists(started));
    made->DeleteOwnFiles();
    ASSERT_TRUE(WaitForJob(job.job, [&] { return ended.contains(job.job); }));
    EXPECT_EQ(Files(music), QStringList{QStringLiteral("A - 1.wav")});
    EXPECT_EQ(Files(recording), (QStringList{QStringLiteral("A - 2.wav"), QStringLiteral("A - 3.wav")}));
    EXPECT_EQ(JobFiles(), QStringList{QStringLiteral("Sonvale000000.sh")});
    EXPECT_EQ(proc::Status(job.job).exitCode, 0);
}

} // namespace
