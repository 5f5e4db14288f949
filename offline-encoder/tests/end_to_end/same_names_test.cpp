// Songs recorded by the recorder's own engine, once encoded at once and once left for later
// and encoded by the offline encoder, end up under the same names with the same tags.
#include "offline-encoder/encode_files.h"
#include "platform/ini/ini.h"
#include "probe.h"
#include "recorder/engine/tests/encode/transfer_fixture.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

struct SongCase {
    QString station, artist, title, album;
};

class SameNames : public enctest::TransferTest {
protected:
    // Records every song and hands it over; returns the hand-overs in order.
    QList<engine::EncodeResult> RecordAll(const QList<SongCase> &songs) {
        QList<engine::EncodeResult> results;
        for (const SongCase &c : songs) {
            Record(c.artist, c.title, c.station, c.album, 0.6);
            results << transfer.EncodeFile();
        }
        return results;
    }
    void Folders(const QString &run) {
        const QString root = dir.filePath(run);
        fw::app().Paths[fw::TempPath] = root + QStringLiteral("/temp");
        fw::app().Paths[fw::MusicPath] = root + QStringLiteral("/music");
        fw::app().Paths[fw::LogFilePath] = root + QStringLiteral("/log");
        for (const QString &f : fw::app().Paths) QDir().mkpath(f);
        QDir().mkpath(recording());
    }
    // Every file under folder, relative to it.
    static QStringList Tree(const QString &folder) {
        QStringList out;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
    }
};

TEST_F(SameNames, OfflineEncodingNamesAndTagsSongsAsTheRecorderDoes) {
    if (!dovtest::HaveProgram("lame") || !dovtest::HaveProgram("ffprobe"))
        GTEST_SKIP() << "lame or ffprobe missing";
    const QList<SongCase> songs = {
        {QStringLiteral("Jazz FM"), QStringLiteral("Nina S"), QStringLiteral("Feeling Good"),
         QStringLiteral("Live")},
        {QString(), QStringLiteral("Zoë"), QStringLiteral("Ça va ✓"), QString()},
        {QStringLiteral("Rock/Pop"), QStringLiteral("AC/DC"), QStringLiteral("T.N.T.?"),
         QStringLiteral("High Voltage")},
        {QStringLiteral("Radio"), QStringLiteral("Dup"), QStringLiteral("Same"), QString()},
        {QStringLiteral("Radio"), QStringLiteral("Dup"), QStringLiteral("Same"), QString()},
        {QStringLiteral("Radio"), QStringLiteral("it's $(x) `y`"), QStringLiteral("a; b | c"),
         QStringLiteral("-x")},
    };
    const engine::EncoderTemplates shipped =
        engine::LoadEncoderTemplates(QStringLiteral(SONVALE_SOURCE_DIR "/data/SonvaleFix.ini"));
    auto configure = [&] {
        transfer.templates = shipped;
        transfer.settings.Encoder = engine::MP3;
        transfer.settings.MP3Quality = 5;
        transfer.settings.DelTemp = true;
        transfer.settings.UseMusicSubfolder = true;
        transfer.settings.MusicFolderTemplate = QStringLiteral("%Genre%");
    };

    // The recorder encodes at once.
    Folders(QStringLiteral("direct"));
    configure();
    for (const engine::EncodeResult &r : RecordAll(songs)) ASSERT_TRUE(WaitForEnd(r)) << r.name.toStdString();
    const QString directMusic = fw::app().Paths[fw::MusicPath];

    // The recorder leaves the songs for later; the offline encoder reads the same settings.
    Folders(QStringLiteral("offline"));
    configure();
    transfer.settings.EncodeOffline = true;
    QStringList left;
    for (const engine::EncodeResult &r : RecordAll(songs)) left << r.tempBase + QStringLiteral(".wav");
    for (const QString &wav : left) ASSERT_TRUE(QFileInfo::exists(wav)) << wav.toStdString();

    const QString config = dir.filePath(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    const QString userIni = config + QStringLiteral("/Sonvale/Sonvale.ini");
    QDir().mkpath(config + QStringLiteral("/Sonvale"));
    const auto &p = fw::app().Paths;
    for (const auto &[key, value] : {std::pair{"TempPath", p[fw::TempPath]},
                                     {"MusicPath", p[fw::MusicPath]},
                                     {"LogFilePath", p[fw::LogFilePath]},
                                     {"Encoder", QStringLiteral("1")},
                                     {"MP3Quality", QStringLiteral("5")},
                                     {"DelTemp", QStringLiteral("1")}})
        ASSERT_TRUE(ini::WriteString(userIni, QStringLiteral("Options"), QLatin1String(key), value));
    dov::EncoderSettings settings;
    dov::OfflineEncoder offline(settings, QStringLiteral(SONVALE_SOURCE_DIR "/data"),
                                QStringLiteral("Sonvale"));
    bool ended = false;
    offline.jobEnded = [&](const dov::StartedJob &, const proc::JobStatus &) { ended = true; };
    offline.FileList = left;
    ASSERT_TRUE(offline.EncodeFiles());
    const proc::JobId job = offline.Jobs().last().job;
    QElapsedTimer t;
    t.start();
    while (!ended && t.elapsed() < 120000) {
        proc::WaitFor(job, 20);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(proc::Status(job).exitCode, 0);

    const QStringList direct = Tree(directMusic), later = Tree(p[fw::MusicPath]);
    EXPECT_EQ(later, direct);
    EXPECT_EQ(direct.size(), songs.size());
    for (const QString &song : direct) {
        SCOPED_TRACE(song.toStdString());
        const dovtest::Song a = dovtest::Probe(directMusic + u'/' + song),
                            b = dovtest::Probe(p[fw::MusicPath] + u'/' + song);
        EXPECT_NEAR(a.seconds, 0.6, 0.1);
        EXPECT_NEAR(b.seconds, a.seconds, 0.05);
        EXPECT_EQ(b.tags, a.tags);
    }
    EXPECT_TRUE(Files(recording()).isEmpty()) << Files(recording()).join(u' ').toStdString();
}

} // namespace
