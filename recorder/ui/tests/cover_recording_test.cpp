// A cover through the recorder's own engine: a song recorded from a capture device keeps the
// picture downloaded for it, stored beside the temporary WAV and renamed with it when the song
// gets its name; a song whose address gave no picture keeps none.
#include "platform/audio/demo_source.h"
#include "recorder/engine/wav_file.h"
#include "recorder/ui/recorder_engine.h"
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
    RecorderEngine engine{ctx, devices};
};

TEST_F(CoverRecording, AKeptSongTakesItsOwnCoverAlongWhenItIsNamed) {
    const QByteArray jpeg = Jpeg();
    testsupport::HttpTestServer server;
    QFile picture(server.Folder() + QStringLiteral("/cover.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(jpeg);
    picture.close();
    QFile page(server.Folder() + QStringLiteral("/page.jpg"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html>" + QByteArray(4000, ' ') + "</html>");
    page.close();
    if (!server.Start(QJsonObject{
            {QStringLiteral("/cover.jpg"), QJsonObject{{QStringLiteral("file"), picture.fileName()}}},
            {QStringLiteral("/page.jpg"), QJsonObject{{QStringLiteral("file"), page.fileName()}}}}))
        GTEST_SKIP() << "no test HTTP server: " << server.Error().toStdString();

    fw::forms::SetDontAsk(true);
    UserIni("[Options]\r\nNoStartupInfo=1\r\nStoreCoverImage=1\r\nDelTemp=0\r\nEncodeOffline=1\r\n[Mixer]\r\n"
            "InputDevice=0\r\nInputDeviceNames=Line in;\r\n");
    form = new frmMain(ctx, engine, {});
    form->Load();
    frmMain &w = *form;
    ASSERT_TRUE(engine.waveIn().FillInputDevices());
    ctx.settings.StoreCoverImage = true;
    ctx.pause.EndOfSongDetection = 0;
    ctx.media.ProvidersEnable = true;
    engine.SettingsChanged(ctx);

    const QString folder = engine::RecordingFolder();
    const QString first =
        RecordSong(w, QStringLiteral("With cover"), server.Url(QStringLiteral("/cover.jpg")).toString());
    ASSERT_FALSE(first.isEmpty());
    EXPECT_FALSE(QFile::exists(folder + u'/' + first + QStringLiteral(".jpg"))) << "renamed with the song";
    QFile named(folder + QStringLiteral("/Artist - With cover.jpg"));
    ASSERT_TRUE(named.open(QIODevice::ReadOnly)) << QDir(folder).entryList().join(u',').toStdString();
    EXPECT_EQ(named.readAll(), jpeg);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Artist - With cover.wav")));

    RecordSong(w, QStringLiteral("Without cover"), server.Url(QStringLiteral("/page.jpg")).toString());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Artist - Without cover.wav")))
        << QDir(folder).entryList().join(u',').toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Artist - Without cover.jpg")));
}

} // namespace
} // namespace rec::testing
