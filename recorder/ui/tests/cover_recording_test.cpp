// Covers through the recorder's own engine: a song recorded from a capture device keeps the
// picture downloaded for it, stored beside the temporary WAV and renamed with it when the song
// gets its name and is encoded; a song whose address gave no picture (an error page, a body
// over the size cap, a 404, a redirect to a local file) keeps none.
#include "framework/app_globals.h"
#include "platform/audio/demo_source.h"
#include "recorder/engine/wav_file.h"
#include "recorder/ui/recorder_wiring.h"
#include "recorder/ui/tests/main_window_fixture.h"
#include "recorder/ui/windows/frm_cover_buttons.h"
#include "recorder/ui/windows/small_windows.h"
#include "tests/support/http_test_server.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTest>

namespace rec::testing {
namespace {

class OneDemoDevice : public audio::DeviceCatalog {
public:
    QList<audio::DeviceInfo> List(QList<audio::DeviceNote> *notes) override {
        if (notes) notes->clear();
        audio::DeviceInfo d;
        d.szPname = QStringLiteral("Line in");
        d.dwFormats = audio::WAVE_FORMAT_4S16 | audio::WAVE_FORMAT_48S16;
        d.kind = audio::DeviceKind::Demo;
        return {d};
    }
    std::unique_ptr<audio::CaptureSource> Source(const audio::DeviceInfo &) override {
        return std::make_unique<audio::DemoSource>();
    }
};

QByteArray Jpeg() {
    QImage img(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) img.setPixel(x, y, qRgb(x, y, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG");
    return bytes;
}

class CoverRecording : public MainWindowTest {
protected:
    void TearDown() override {
        engine.CloseWaveIn();
        MainWindowTest::TearDown();
    }
    // Records about a second of the demo device as the song artist - title with the cover
    // address, then ends the song and names it.
    QString RecordSong(frmMain &w, const QString &title, const QString &address) {
        frmCoverButtons *cover = LoadedCoverButtons();
        cover->LoadImage(address);
        QElapsedTimer t;
        t.start();
        while (cover->Downloading() && t.elapsed() < 10000) QTest::qWait(10);
        // The media data as a provider gives them.
        engine::STATIONANDSONGDATA song;
        song.Artist = QStringLiteral("Artist");
        song.Song = title;
        song.Cover = address;
        ctx.media.LiveSongData = song;
        ctx.media.RecordedSongData = song;
        fw::forms::SetCheckValue(w.chkStartStop[0], 1);
        t.restart();
        while (engine.RecordingBaseName().isEmpty() && t.elapsed() < 10000) QTest::qWait(20);
        const QString base = engine.RecordingBaseName();
        QTest::qWait(2500);
        // Short songs count: the source's settings the device choice loaded say otherwise.
        ctx.settings.IgnoreShortSongs = 0;
        engine.SettingsChanged(ctx);
        ctx.media.RecordedSongData = song;
        engine.CloseWavFile();
        engine.EncodeFile();
        return base;
    }

    OneDemoDevice devices;
    RecorderWiring engine{ctx, devices};
};

TEST_F(CoverRecording, AKeptSongTakesOnlyItsOwnPictureAlongWhenItIsNamed) {
    const QByteArray jpeg = Jpeg();
    testsupport::HttpTestServer server;
    const auto file = [&](const char *name, const QByteArray &bytes) {
        QFile f(server.Folder() + u'/' + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QJsonObject{{QStringLiteral("file"), f.fileName()}};
    };
    QJsonObject missing = file("missing.jpg", jpeg);
    missing.insert(QStringLiteral("status"), 404);
    const QJsonObject routes{
        {QStringLiteral("/cover.jpg"), file("cover.jpg", jpeg)},
        {QStringLiteral("/page.jpg"), file("page.jpg", "<html>" + QByteArray(4000, ' ') + "</html>")},
        {QStringLiteral("/huge.jpg"), file("huge.jpg", jpeg + QByteArray(1000001, 'x'))},
        {QStringLiteral("/missing.jpg"), missing},
        {QStringLiteral("/local.jpg"),
         QJsonObject{{QStringLiteral("status"), 302},
                     {QStringLiteral("headers"),
                      QJsonObject{{QStringLiteral("Location"), QStringLiteral("file:///etc/hostname")}}}}},
    };
    if (!server.Start(routes)) GTEST_SKIP() << "no test HTTP server: " << server.Error().toStdString();

    fw::forms::SetDontAsk(true);
    QFile::copy(QStringLiteral(SONVALE_SOURCE_DIR "/data/SonvaleFix.ini"),
                programFolder + QStringLiteral("/SonvaleFix.ini"));
    UserIni("[Options]\r\nNoStartupInfo=1\r\nStoreCoverImage=1\r\nDelTemp=0\r\nEncoder=0\r\n[Mixer]\r\n"
            "InputDevice=0\r\nInputDeviceNames=Line in;\r\n");
    form = new frmMain(ctx, engine, {});
    form->Load();
    frmMain &w = *form;
    // The test plays the provider's part: a supervisor tick would look for a real provider
    // and load that one's (empty) cover address, ending the download the song waits for
    // whenever the tick falls inside it (a matter of load).
    w.tmr1Second->SetEnabled(false);
    ASSERT_TRUE(engine.waveIn().FillInputDevices());
    ctx.settings.StoreCoverImage = true;
    ctx.pause.EndOfSongDetection = 0;
    ctx.media.ProvidersEnable = true;
    engine.SettingsChanged(ctx);

    const struct {
        const char *path, *title;
        bool cover;
    } cases[] = {{"/cover.jpg", "Picture", true},
                 {"/page.jpg", "Html page", false},
                 {"/huge.jpg", "Too large", false},
                 {"/missing.jpg", "Not found", false},
                 {"/local.jpg", "Local file", false}};
    const QString folder = engine::RecordingFolder();
    const QString music = fw::app().Paths[fw::MusicPath];
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const QString name = QStringLiteral("Artist - ") + QLatin1String(c.title);
        const QString base =
            RecordSong(w, QLatin1String(c.title), server.Url(QLatin1String(c.path)).toString());
        ASSERT_FALSE(base.isEmpty());
        EXPECT_FALSE(QFile::exists(folder + u'/' + base + QStringLiteral(".jpg"))) << "renamed with the song";
        EXPECT_TRUE(QFile::exists(folder + u'/' + name + QStringLiteral(".wav")))
            << QDir(folder).entryList().join(u',').toStdString();
        QFile cover(folder + u'/' + name + QStringLiteral(".jpg"));
        EXPECT_EQ(cover.exists(), c.cover);
        if (c.cover) {
            ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
            EXPECT_EQ(cover.readAll(), jpeg);
        }
        // The encoded song carries the same name.
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(music + u'/' + name + QStringLiteral(".wav")) && t.elapsed() < 15000)
            QTest::qWait(50);
        EXPECT_TRUE(QFile::exists(music + u'/' + name + QStringLiteral(".wav")))
            << QDir(music).entryList().join(u',').toStdString();
    }
}

} // namespace
} // namespace rec::testing
