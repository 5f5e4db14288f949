// The real recorder records a programme of songs twice at the same time: once encoding each
// song at once, once leaving the WAVs for later. The offline encoder's window, started on the
// WAVs left, encodes them into the same songs, and the temporary folder ends empty.
#include "offline-encoder/frm_main.h"
#include "platform/ini/ini.h"
#include "probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kRate = 44100;
// Tones of these lengths, with 3 s of digital silence around each; the last one holds the
// end of the timed minute wherever recording began.
const double kSongs[] = {8, 6, 10, 7, 9, 20};
constexpr double kGap = 3;

// 16-bit stereo PCM: gap, song, gap, song, ..., gap.
QByteArray Programme() {
    QByteArray pcm;
    auto span = [&](double seconds, double hz) {
        for (int i = 0; i < int(seconds * kRate); ++i) {
            const qint16 v =
                qToLittleEndian(qint16(hz > 0 ? 12000 * std::sin(2 * M_PI * hz * i / kRate) : 0));
            pcm.append(reinterpret_cast<const char *>(&v), 2).append(reinterpret_cast<const char *>(&v), 2);
        }
    };
    span(kGap, 0);
    int k = 0;
    for (double s : kSongs) {
        span(s, 330 + 110 * k++);
        span(kGap, 0);
    }
    auto le = [](quint32 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i) b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    return "RIFF" + le(quint32(36 + pcm.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) +
           le(kRate, 4) + le(kRate * 4, 4) + le(4, 2) + le(16, 2) + "data" + le(quint32(pcm.size()), 4) + pcm;
}

// One user's tree: home, XDG folders, temporary, music and log folders.
struct UserTree {
    explicit UserTree(const QString &folder) : root(folder) {
        for (const char *sub :
             {"home", "config/Sonvale", "data", "cache", "runtime", "tmp", "music", "temp", "log"})
            QDir().mkpath(path(QLatin1String(sub)));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString path(const QString &sub) const { return root + u'/' + sub; }
    QString userIni() const { return path(QStringLiteral("config/Sonvale/Sonvale.ini")); }
    QList<std::pair<QByteArray, QString>> environment() const {
        return {{"HOME", path(QStringLiteral("home"))},
                {"XDG_CONFIG_HOME", path(QStringLiteral("config"))},
                {"XDG_DATA_HOME", path(QStringLiteral("data"))},
                {"XDG_CACHE_HOME", path(QStringLiteral("cache"))},
                {"XDG_RUNTIME_DIR", path(QStringLiteral("runtime"))},
                {"TMPDIR", path(QStringLiteral("tmp"))}};
    }
    // The shipped INI as the first start copies it, with this tree's folders, MP3 output and
    // the temporary files deleted after encoding.
    bool writeUserIni(bool encodeOffline) const {
        if (!QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/Sonvale.ini"), userIni())) return false;
        QFile::setPermissions(userIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const std::pair<const char *, QString> options[] = {
            {"TempPath", path(QStringLiteral("temp"))},
            {"MusicPath", path(QStringLiteral("music"))},
            {"LogFilePath", path(QStringLiteral("log"))},
            {"NoStartupInfo", QStringLiteral("1")},
            {"Encoder", QStringLiteral("1")},
            {"UseMusicSubfolder", QStringLiteral("0")},
            {"DelTemp", QStringLiteral("1")},
            {"EncodeOffline", encodeOffline ? QStringLiteral("1") : QStringLiteral("0")},
        };
        bool ok = ini::WriteString(userIni(), QStringLiteral("General"), QStringLiteral("Language"),
                                   QStringLiteral("english")) &&
                  ini::WriteString(userIni(), QStringLiteral("DoNotChange"), QStringLiteral("EncodeDelay"),
                                   QStringLiteral("1000")) &&
                  ini::WriteString(userIni(), QStringLiteral("NoStationData"),
                                   QStringLiteral("LengthOfPause"), QStringLiteral("500")) &&
                  ini::WriteString(userIni(), QStringLiteral("NoStationData"),
                                   QStringLiteral("IgnoreShortSongs"), QStringLiteral("3"));
        for (const auto &[key, value] : options)
            ok = ok && ini::WriteString(userIni(), QStringLiteral("Options"), QLatin1String(key), value);
        return ok;
    }
    QStringList files(const QString &sub, const QString &pattern) const {
        return QDir(path(sub)).entryList({pattern}, QDir::Files, QDir::Name);
    }
    QString log() const {
        QString text;
        for (const QString &f : files(QStringLiteral("log"), QStringLiteral("????????.log"))) {
            QFile l(path(QStringLiteral("log/")) + f);
            if (l.open(QIODevice::ReadOnly)) text += QString::fromUtf8(l.readAll());
        }
        return text;
    }
    QString root;
};

TEST(RecorderThenDovrane, SongsLeftForLaterEncodeAsTheRecorderEncodesThem) {
    if (!dovtest::HaveProgram("lame") || !dovtest::HaveProgram("ffprobe"))
        GTEST_SKIP() << "lame or ffprobe missing";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString songs = root.filePath(QStringLiteral("songs.wav"));
    {
        QFile f(songs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bytes = Programme();
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    const UserTree direct(root.filePath(QStringLiteral("direct"))),
        later(root.filePath(QStringLiteral("later")));
    ASSERT_TRUE(direct.writeUserIni(false));
    ASSERT_TRUE(later.writeUserIni(true));

    QProcess recorders[2];
    const UserTree *trees[2] = {&direct, &later};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : trees[i]->environment())
            env.insert(QString::fromLatin1(name), value);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SONVALE_CAPTURE_FILE"), songs);
        recorders[i].setProcessEnvironment(env);
        recorders[i].setWorkingDirectory(trees[i]->path(QStringLiteral("home")));
        recorders[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        recorders[i].start(QStringLiteral(SONVALE_RECORDER),
                           {QStringLiteral("-auto"), QStringLiteral("-time"), QStringLiteral("1"),
                            QStringLiteral("-quit"), QStringLiteral("-dontask")});
        ASSERT_TRUE(recorders[i].waitForStarted(10000));
    }
    for (QProcess &r : recorders) {
        const bool ended = r.waitForFinished(150000);
        if (!ended) r.kill();
        r.waitForFinished(5000);
        ASSERT_TRUE(ended) << "a recorder did not quit by itself";
    }
    const qsizetype n = qsizetype(std::size(kSongs));
    const QStringList encoded = direct.files(QStringLiteral("music"), QStringLiteral("*.mp3"));
    ASSERT_EQ(encoded.size(), n) << direct.log().toStdString();
    const QStringList left = later.files(QStringLiteral("temp/sonvale"), QStringLiteral("*.wav"));
    ASSERT_EQ(left.size(), n) << later.log().toStdString();
    EXPECT_TRUE(later.files(QStringLiteral("music"), QStringLiteral("*")).isEmpty());
    EXPECT_EQ(later.log().count(QStringLiteral("\tTEMP\t")), n);

    // The user starts the offline encoder on the WAVs left and presses Start.
    for (const auto &[name, value] : later.environment()) qputenv(name.constData(), QFile::encodeName(value));
    QStringList args;
    for (const QString &wav : left) args << later.path(QStringLiteral("temp/sonvale/")) + wav;
    auto *window = new dov::frmMain(QStringLiteral(SONVALE_BIN_DIR), args);
    window->Load();
    ASSERT_FALSE(window->EndedEarly());
    ASSERT_TRUE(window->cmdStart->isEnabled());
    window->cmdStart->click();
    ASSERT_EQ(window->Encoder().Jobs().size(), 1);
    const proc::JobId job = window->Encoder().Jobs()[0].job;
    for (int i = 0; i < 1200 && (window->Encoder().Busy() || !window->cmdStart->isEnabled()) &&
                    proc::Status(job).state == proc::JobState::Running;
         ++i)
        QTest::qWait(100);
    QTest::qWait(300); // the job's end is handled
    EXPECT_EQ(proc::Status(job).exitCode, 0);
    window->cmdStop->click();
    QTest::qWait(10);

    QStringList expected;
    for (const QString &wav : left) expected << wav.chopped(4) + QStringLiteral(".mp3");
    const QStringList offline = later.files(QStringLiteral("music"), QStringLiteral("*.mp3"));
    EXPECT_EQ(offline, expected); // the recorder's own names for songs without media data
    ASSERT_EQ(offline.size(), n);
    for (qsizetype k = 0; k < n; ++k) {
        SCOPED_TRACE(offline[k].toStdString());
        const dovtest::Song a = dovtest::Probe(direct.path(QStringLiteral("music/")) + encoded[k]);
        const dovtest::Song b = dovtest::Probe(later.path(QStringLiteral("music/")) + offline[k]);
        EXPECT_NEAR(a.seconds, kSongs[k], 0.5);
        EXPECT_NEAR(b.seconds, a.seconds, 0.1);
        EXPECT_EQ(b.tags, a.tags);
    }
    EXPECT_TRUE(later.files(QStringLiteral("temp/sonvale"), QStringLiteral("*")).isEmpty());
    EXPECT_TRUE(later.files(QStringLiteral("tmp"), QStringLiteral("Sonvale*")).isEmpty());
    const QString log = later.log();
    EXPECT_EQ(log.count(QStringLiteral("\tMP3 \t")), n) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("\tEXEC\t")), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("\tERROR\t"))) << log.toStdString();
}

} // namespace
