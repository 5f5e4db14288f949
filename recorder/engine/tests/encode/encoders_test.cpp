// The fixed INI's command templates run with the real encoders on a short kept WAV.
#include "transfer_fixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace {

using enctest::TransferTest;

struct Probe {
    double duration = 0;
    int sampleRate = 0;
    QVariantMap tags; // keys lower-cased; container and stream tags together
};

Probe RunProbe(const QString &file) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
             QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), file});
    p.waitForFinished(30000);
    Probe r;
    if (p.exitCode() != 0) return r;
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonObject format = root.value(QStringLiteral("format")).toObject();
    r.duration = format.value(QStringLiteral("duration")).toString().toDouble();
    QList<QJsonObject> tagged{format};
    for (const QJsonValue &s : root.value(QStringLiteral("streams")).toArray()) {
        tagged << s.toObject();
        r.sampleRate = s.toObject().value(QStringLiteral("sample_rate")).toString().toInt();
    }
    for (const QJsonObject &o : tagged) {
        const QJsonObject tags = o.value(QStringLiteral("tags")).toObject();
        for (auto it = tags.begin(); it != tags.end(); ++it)
            r.tags[it.key().toLower()] = it.value().toString();
    }
    return r;
}

struct FormatCase {
    int encoder;
    QString extension;
    int sampleRate;
};

TEST_F(TransferTest, FixedIniTemplatesEncodeTaggedSongs) {
    transfer.templates =
        engine::LoadEncoderTemplates(QStringLiteral(SONVALE_SOURCE_DIR "/data/SonvaleFix.ini"));
    transfer.settings.DelTemp = true;
    transfer.settings.UseMusicSubfolder = true;
    const FormatCase formats[] = {
        {engine::WAV44, QStringLiteral(".wav"), 44100},     {engine::MP3, QStringLiteral(".mp3"), 44100},
        {engine::OggVorbis, QStringLiteral(".ogg"), 44100}, {engine::WMA44, QStringLiteral(".wma"), 44100},
        {engine::WMA48, QStringLiteral(".wma"), 48000},     {engine::WAV48, QStringLiteral(".wav"), 48000},
    };
    const QString artist = QStringLiteral("-Ärtist \"Q\" & 'co'");
    const QString album = QStringLiteral("Album; $(id)");
    const QString station = QStringLiteral("Radio Ünï");
    // The jobs run side by side; the normalizer runs in front of two of them.
    std::vector<std::pair<FormatCase, engine::EncodeResult>> jobs;
    for (const FormatCase &f : formats) {
        const QString title = QStringLiteral("Tïtle %7 `id` #%1").arg(f.encoder);
        Record(artist, title, station, album, 2.0);
        transfer.settings.Encoder = f.encoder;
        transfer.settings.Normalize = f.encoder == engine::WAV44 || f.encoder == engine::MP3;
        jobs.push_back({f, transfer.EncodeFile()});
    }
    for (auto &[f, r] : jobs) {
        SCOPED_TRACE(r.tag.toStdString());
        EXPECT_TRUE(WaitForEnd(r));
        EXPECT_EQ(r.output, r.destBase + f.extension);
        EXPECT_EQ(QFileInfo(r.output).absolutePath(), music() + QStringLiteral("/Radio Ünï"));
        EXPECT_FALSE(QFileInfo::exists(r.tempBase + QStringLiteral(".wav")));
        const Probe p = RunProbe(r.output);
        EXPECT_NEAR(p.duration, 2.0, 0.1);
        EXPECT_EQ(p.sampleRate, f.sampleRate);
        // The double quotes as the song's name holds them.
        EXPECT_EQ(p.tags.value(QStringLiteral("artist")).toString(), QStringLiteral("-Ärtist 'Q' & 'co'"));
        EXPECT_EQ(p.tags.value(QStringLiteral("title")).toString(),
                  QStringLiteral("Tïtle %7 `id` #%1").arg(f.encoder));
        EXPECT_EQ(p.tags.value(QStringLiteral("album")).toString(), album);
        EXPECT_EQ(p.tags.value(QStringLiteral("genre")).toString(), station);
    }
    const QString encodeLog = enctest::ReadText(logFolder() + QStringLiteral("/encode.log"));
    for (const char *sign : {"LAME", "Done encoding file", "Output #0"})
        EXPECT_TRUE(encodeLog.contains(QLatin1String(sign))) << sign;
    for (const QString &line : LogLines())
        EXPECT_FALSE(line.startsWith(QLatin1String("ERROR"))) << line.toStdString();
    EXPECT_TRUE(Files(recording()).isEmpty()) << Files(recording()).join(QLatin1Char(',')).toStdString();
}

} // namespace

namespace {

TEST_F(TransferTest, Wav44CopiesTheRecordingWithoutFfmpeg) {
    // A PATH that offers the copy but no ffmpeg; the job measures the copy before it deletes.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    for (const char *tool : {"cp", "rm", "ffprobe", "awk"}) {
        const QString target = QStandardPaths::findExecutable(QLatin1String(tool));
        ASSERT_TRUE(QFile::link(target, bin + QLatin1Char('/') + QLatin1String(tool))) << tool;
    }
    transfer.templates =
        engine::LoadEncoderTemplates(QStringLiteral(SONVALE_SOURCE_DIR "/data/SonvaleFix.ini"));
    transfer.settings.Encoder = engine::WAV44;
    transfer.settings.DelTemp = true;
    Record(QStringLiteral("Ärtist"), QStringLiteral("Title"), QStringLiteral("Radio"),
           QStringLiteral("Album"), 1.0);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin));
    const engine::EncodeResult r = transfer.EncodeFile();
    qputenv("PATH", path);
    ASSERT_TRUE(WaitForEnd(r));
    const Probe p = RunProbe(r.output);
    EXPECT_NEAR(p.duration, 1.0, 0.05);
    EXPECT_EQ(p.tags.value(QStringLiteral("artist")).toString(), QStringLiteral("Ärtist"));
    EXPECT_EQ(p.tags.value(QStringLiteral("title")).toString(), QStringLiteral("Title"));
    EXPECT_TRUE(enctest::ReadText(logFolder() + QStringLiteral("/encode.log")).contains(QLatin1String("->")));
}

} // namespace
