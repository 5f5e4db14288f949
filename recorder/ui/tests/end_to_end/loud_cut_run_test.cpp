// The real recorder cuts songs at media-data changes in music that stays loud through the
// change (noise, a steady tone, clipped audio): no stretch of the window is quiet, so no audio
// may be left out. The songs' files, side by side, hold the programme exactly: each file is one
// unbroken stretch of it, and each next file begins where the one before ended (search) or
// before that (the duplicated window).
// Runs in real time: the file device plays at the pace of the audio (about a minute).
#include "recorder/ui/tests/end_to_end/program_folder.h"
#include "recorder/ui/tests/end_to_end/run_support.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <map>
#include <random>

namespace {

using namespace e2e;

constexpr double kPart = 12;   // the lead-in and every song
constexpr int kChanges = 4;    // page changes, each where one song gives way to the next
constexpr double kStopAt = 58; // the test ends the recorder in the last song

enum class Kind { Noise, Tone, Clipped };

struct LoudCase {
    const char *name;
    Kind kind;
    bool duplicate;
};

std::ostream &operator<<(std::ostream &os, const LoudCase &c) {
    return os << c.name;
}

// The programme: the lead-in and the songs one after the other, all loud, no pause anywhere.
// A little noise on every kind makes each stretch of it occur only once.
QByteArray LoudProgramme(Kind kind) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> small(-40, 40), wide(-20000, 20000);
    QByteArray pcm;
    const int frames = int((kPart * (kChanges + 1) + 4) * kRate);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        double v = 0;
        switch (kind) {
        case Kind::Noise:
            v = wide(random);
            break;
        case Kind::Tone: // the same tone through every change
            v = 12000 * std::sin(2 * M_PI * 440 * t) + small(random);
            break;
        case Kind::Clipped: // a tone far above full scale, a new one for each song
            v = 60000 * std::sin(2 * M_PI * (330 + 110 * int(t / kPart)) * t) + 10 * small(random);
            break;
        }
        const auto s = qToLittleEndian(std::int16_t(std::clamp(v, -32768.0, 32767.0)));
        const std::int16_t frame[2] = {s, s};
        pcm.append(reinterpret_cast<const char *>(frame), sizeof frame);
    }
    return pcm;
}

bool WritePcmWav(const QString &path, const QByteArray &pcm) {
    QByteArray h("RIFF....WAVEfmt \x10\0\0\0\x01\0\x02\0....\0\0\0\0\x04\0\x10\0data....", 44);
    qToLittleEndian(std::uint32_t(36 + pcm.size()), h.data() + 4);
    qToLittleEndian(std::uint32_t(kRate), h.data() + 24);
    qToLittleEndian(std::uint32_t(kRate * 4), h.data() + 28);
    qToLittleEndian(std::uint32_t(pcm.size()), h.data() + 40);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(h) == h.size() && f.write(pcm) == pcm.size();
}

// The audio of a song file as the encoder left it, 16-bit stereo.
QByteArray PcmOf(const QString &file) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                       QStringLiteral("-i"), file, QStringLiteral("-f"), QStringLiteral("s16le"),
                                       QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

QByteArray StationPage(int k) {
    return QStringLiteral("<html><head><title>Radio Eins | Live</title></head><body>"
                          "<span id=\"artist\">Artist %1</span><span id=\"title\">Title %1</span></body></html>")
        .arg(k)
        .toUtf8();
}

class LoudCutRun : public ::testing::TestWithParam<LoudCase> {
protected:
    QString path(const QString &sub) const { return folders.path(sub); }

    // Every WAV under the music folder, once the encoders have left it complete.
    QStringList songFiles() const {
        return e2e::WavsUnder(path(QStringLiteral("music")));
    }

    RunFolders folders;
    ProgramFolder program;
    QString timeline;
};

TEST_P(LoudCutRun, TheSongsTogetherHoldTheProgrammeExactly) {
    const LoudCase c = GetParam();
    ASSERT_TRUE(folders.valid());
    ASSERT_TRUE(program.make(e2e::kRadioEinsStation));
    const QByteArray programme = LoudProgramme(c.kind);
    ASSERT_TRUE(WritePcmWav(path(QStringLiteral("songs.wav")), programme));
    folders.writeUserIni({
        {"Options", "Encoder", QStringLiteral("0")},
        {"Options", "UseMusicSubfolder", QStringLiteral("0")},
        {"Radio Eins", "EndOfSongDetection", QStringLiteral("1")},
        {"Radio Eins", "DuplicatepartOfSong", c.duplicate ? QStringLiteral("1") : QStringLiteral("0")},
        {"Radio Eins", "IgnoreShortSongs", QStringLiteral("3")},
    });
    const QString desktop = path(QStringLiteral("desktop"));
    ASSERT_TRUE(QDir().mkpath(desktop));
    WriteAtomically(desktop + QStringLiteral("/windows.ini"),
                    "[Window 1]\nClass=SonvaleTestBrowser\nText=Live - Radio Eins\n"
                    "[Window 1.1]\nClass=Internet Explorer_Server\nDocument=station.html\n"
                    "URL=http://radio.test/live\n");
    WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(0));
    QProcessEnvironment env = folders.environment(path(QStringLiteral("songs.wav")));
    env.insert(QStringLiteral("SONVALE_DESKTOP"), desktop);

    QProcess recorder;
    StartRecorder(recorder, program.program(), env, folders, {QStringLiteral("-auto"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    // Moments of the programme the recorder hears, however late it runs.
    const QString wav = path(QStringLiteral("songs.wav"));
    const auto waitUntil = [&](double seconds) { WaitForProgramme(recorder, wav, seconds); };
    for (int k = 1; k <= kChanges; ++k) {
        waitUntil(kPart * k);
        WriteAtomically(desktop + QStringLiteral("/station.html"), StationPage(k));
        timeline += QStringLiteral("song %1 shown at %2 s\n").arg(k).arg(clock.elapsed() / 1000.0);
    }
    waitUntil(kStopAt);
    ASSERT_EQ(recorder.state(), QProcess::Running) << folders.logText().toStdString();
    ::kill(pid_t(recorder.processId()), SIGTERM);
    ASSERT_TRUE(WaitForQuit(recorder, 60000)) << "the recorder did not end on SIGTERM";
    EXPECT_EQ(recorder.exitCode(), 0);

    // The songs in programme order, each found in the programme by its opening audio.
    const QString log = folders.logText() + timeline;
    std::map<qsizetype, qsizetype> stretches; // where each file's audio begins -> its length
    // The encoders may still be writing the last songs: wait until the files stay as they are.
    const auto sizes = [&] {
        std::map<QString, qint64> out;
        for (const QString &f : songFiles()) out[f] = QFileInfo(f).size();
        return out;
    };
    QElapsedTimer encoded;
    encoded.start();
    auto seen = sizes();
    while (encoded.elapsed() < 60000) {
        QThread::msleep(1000);
        const auto now = sizes();
        if (now == seen && int(now.size()) >= kChanges) break;
        seen = now;
    }
    const QStringList files = songFiles();
    ASSERT_GE(files.size(), 2) << log.toStdString();
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray pcm = PcmOf(file);
        ASSERT_GE(pcm.size(), 8192) << log.toStdString();
        const qsizetype at = programme.indexOf(pcm.left(8192));
        ASSERT_GE(at, 0) << "audio that is not in the programme\n" << log.toStdString();
        ASSERT_EQ(at % 4, 0);
        EXPECT_TRUE(programme.mid(at, pcm.size()) == pcm) << "not one unbroken stretch of the programme";
        stretches[at] = pcm.size();
    }
    const qsizetype window = 2 * 3 * kRate * 4; // both halves of the search window
    for (auto it = stretches.begin(); std::next(it) != stretches.end(); ++it) {
        const qsizetype end = it->first + it->second, next = std::next(it)->first;
        const double seconds = double(next - end) / (kRate * 4);
        if (c.duplicate) {
            EXPECT_LE(next, end) << "a gap of " << seconds << " s\n" << log.toStdString();
            EXPECT_GE(next, end - window) << "an overlap of " << -seconds << " s\n" << log.toStdString();
        } else {
            EXPECT_EQ(next, end) << (next > end ? "dropped " : "doubled ") << std::abs(seconds) << " s\n"
                                 << log.toStdString();
        }
    }
    EXPECT_EQ(stretches.size(), std::size_t(kChanges)) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("overrun"))) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Music, LoudCutRun,
                         ::testing::Values(LoudCase{"NoiseSearch", Kind::Noise, false},
                                           LoudCase{"ToneSearch", Kind::Tone, false},
                                           LoudCase{"ClippedSearch", Kind::Clipped, false},
                                           LoudCase{"NoiseDuplicate", Kind::Noise, true},
                                           LoudCase{"ToneDuplicate", Kind::Tone, true},
                                           LoudCase{"ClippedDuplicate", Kind::Clipped, true}),
                         [](const auto &i) { return std::string(i.param.name); });

} // namespace
