// Cover images of the cover window, downloaded from a server on 127.0.0.1: only a picture
// becomes the shown or the kept cover, the same address is fetched once, GIF and non-web
// addresses are never fetched, and SaveImage writes the song's own cover beside its recording.
#include "recorder/engine/wav_file.h"
#include "recorder/ui/tests/main_window_fixture.h"
#include "recorder/ui/windows/cover_image.h"
#include "recorder/ui/windows/frm_cover_buttons.h"
#include "recorder/ui/windows/small_windows.h"
#include "tests/support/http_test_server.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>

namespace rec::testing {
namespace {

using testsupport::HttpTestServer;

// A picture of noise, so that it is well above the 1024 bytes a cover needs.
QByteArray Picture(int width, int height, const char *format) {
    QImage img(width, height, QImage::Format_RGB32);
    QRandomGenerator rng(width * 7 + height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.setPixel(x, y, rng.generate() | 0xFF000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

QString WriteFixture(const QString &folder, const QString &name, const QByteArray &bytes) {
    const QString path = folder + u'/' + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

class CoverImages : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        jpeg = Picture(300, 300, "JPG");
        small = Picture(50, 50, "PNG");
        const QString dir = server.Folder();
        QByteArray html = "<html><body>" + QByteArray(3000, 'x') + "</body></html>";
        QByteArray huge = Picture(700, 700, "BMP"); // about 1.4 MB
        const auto file = [&](const char *name, const QByteArray &bytes) {
            return QJsonObject{{QStringLiteral("file"), WriteFixture(dir, QString::fromLatin1(name), bytes)}};
        };
        QJsonObject missing = file("missing.jpg", jpeg);
        missing.insert(QStringLiteral("status"), 404);
        routes = QJsonObject{
            {QStringLiteral("/cover.jpg"), file("cover.jpg", jpeg)},
            {QStringLiteral("/other.jpg"), file("other.jpg", Picture(120, 120, "JPG"))},
            {QStringLiteral("/small.png"), file("small.png", small)},
            {QStringLiteral("/page.jpg"), file("page.jpg", html)},
            {QStringLiteral("/huge.bmp"), file("huge.bmp", huge)},
            {QStringLiteral("/missing.jpg"), missing},
            {QStringLiteral("/tiny.png"), file("tiny.png", QByteArray(200, 'p'))},
            {QStringLiteral("/slow.jpg"),
             QJsonObject{{QStringLiteral("file"), dir + QStringLiteral("/cover.jpg")},
                         {QStringLiteral("delay"), 1}}},
            {QStringLiteral("/local.jpg"),
             QJsonObject{{QStringLiteral("status"), 302},
                         {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Location"),
                                                                  QStringLiteral("file:///etc/hostname")}}}}},
        };
    }
    frmCoverButtons *OpenCover() {
        Open();
        return LoadedCoverButtons();
    }
    QString Url(const char *path) const { return server.Url(QString::fromLatin1(path)).toString(); }
    // Loads the address and waits for its download to end.
    void LoadAndWait(frmCoverButtons *cover, const QString &address) {
        cover->LoadImage(address);
        QElapsedTimer t;
        t.start();
        while (cover->Downloading() && t.elapsed() < 10000) QTest::qWait(10);
        QCoreApplication::processEvents();
    }
    int RequestsFor(const char *path) const {
        return int(server.Requests().count(QByteArray("\"path\": \"") + path + '"'));
    }
    QString CoverFile(const QString &base) const {
        return engine::RecordingFolder() + u'/' + base + QStringLiteral(".jpg");
    }

    HttpTestServer server;
    QJsonObject routes;
    QByteArray jpeg, small;
};

#define START_SERVER_OR_SKIP()                                                                               \
    if (!server.Start(routes)) GTEST_SKIP() << "no test HTTP server: " << server.Error().toStdString()

TEST_F(CoverImages, OnlyAPictureBecomesTheShownAndTheKeptCover) {
    START_SERVER_OR_SKIP();
    frmCoverButtons *cover = OpenCover();
    ctx.pause.EndOfSongDetection = 0; // kept on arrival
    const struct {
        const char *path;
        bool cover;
    } cases[] = {{"/cover.jpg", true},  {"/page.jpg", false}, {"/huge.bmp", false}, {"/missing.jpg", false},
                 {"/local.jpg", false}, {"/tiny.png", false}, {"/small.png", true}, {"/nowhere.jpg", false}};
    int song = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        LoadAndWait(cover, Url(c.path));
        EXPECT_EQ(cover->LastCoverAddress, Url(c.path));
        EXPECT_EQ(HoldsCover(cover->ShownCover), c.cover);
        EXPECT_EQ(cover->imgCover->pixmap().isNull(), !c.cover);
        // The recording of this song keeps a cover file only for a picture.
        ctx.media.RecordedSongData.Cover = Url(c.path);
        port.baseName = QStringLiteral("song%1").arg(++song);
        EXPECT_TRUE(cover->SaveImage());
        EXPECT_EQ(QFile::exists(CoverFile(port.baseName)), c.cover);
    }
}

TEST_F(CoverImages, TheSameAddressIsFetchedOnceAndGifAddressesNever) {
    START_SERVER_OR_SKIP();
    frmCoverButtons *cover = OpenCover();
    LoadAndWait(cover, Url("/cover.jpg"));
    LoadAndWait(cover, Url("/cover.jpg"));
    EXPECT_EQ(RequestsFor("/cover.jpg"), 1);
    EXPECT_TRUE(HoldsCover(cover->ShownCover));

    LoadAndWait(cover, Url("/anim.GIF"));
    EXPECT_EQ(RequestsFor("/anim.GIF"), 0);
    EXPECT_FALSE(HoldsCover(cover->ShownCover));
    EXPECT_TRUE(cover->imgCover->pixmap().isNull());
    EXPECT_TRUE(cover->tmrHide->isActive());
    EXPECT_EQ(cover->LastCoverAddress, Url("/anim.GIF"));
}

TEST_F(CoverImages, ADownloadForAnEarlierSongNeverArrivesForTheNextOne) {
    START_SERVER_OR_SKIP();
    frmCoverButtons *cover = OpenCover();
    ctx.pause.EndOfSongDetection = 0;
    for (const QString &next :
         {QStringLiteral(""), Url("/next.gif"), QStringLiteral("file:///etc/hostname")}) {
        SCOPED_TRACE(next.toStdString());
        cover->LoadImage(Url("/slow.jpg"));
        ASSERT_TRUE(cover->Downloading());
        cover->LoadImage(next);
        EXPECT_FALSE(cover->Downloading());
        QTest::qWait(1500);
        EXPECT_FALSE(HoldsCover(cover->ShownCover));
        EXPECT_FALSE(HoldsCover(cover->KeptCover));
        EXPECT_TRUE(cover->imgCover->pixmap().isNull());
        cover->LoadImage(QStringLiteral("reset"));
    }
}

TEST_F(CoverImages, AddressesOtherThanWebOnesAreNeverFetchedAndTriedAgain) {
    START_SERVER_OR_SKIP();
    frmCoverButtons *cover = OpenCover();
    LoadAndWait(cover, Url("/cover.jpg"));
    const QString before = cover->LastCoverAddress;
    for (const QString &address :
         {QStringLiteral("file:///etc/hostname"), QStringLiteral("data:image/png;base64,AAAA"),
          QStringLiteral("qrc:/cover.jpg"), QStringLiteral("ftp://127.0.0.1/cover.jpg")}) {
        SCOPED_TRACE(address.toStdString());
        LoadAndWait(cover, address);
        EXPECT_EQ(cover->LastCoverAddress, before);
        EXPECT_FALSE(HoldsCover(cover->ShownCover));
        EXPECT_FALSE(cover->Downloading());
    }
    EXPECT_EQ(server.Requests().count('\n'), 1);
}

TEST_F(CoverImages, ASmallCoverIsCentredAndALargeOneStretchedToTheFrame) {
    START_SERVER_OR_SKIP();
    frmCoverButtons *cover = OpenCover();
    LoadAndWait(cover, Url("/small.png"));
    EXPECT_FALSE(cover->imgCover->hasScaledContents());
    EXPECT_EQ(cover->imgCover->geometry(), QRect((106 - 50) / 2, (107 - 50) / 2, 50, 50));
    LoadAndWait(cover, Url("/cover.jpg"));
    EXPECT_TRUE(cover->imgCover->hasScaledContents());
    EXPECT_EQ(cover->imgCover->geometry(), QRect(3, 3, 100, 100));
}

TEST_F(CoverImages, AtASongChangeThePreviousCoverIsKeptForItsRecording) {
    START_SERVER_OR_SKIP();
    frmCoverButtons *cover = OpenCover();
    ctx.pause.EndOfSongDetection = 1; // songs end at media-data changes
    LoadAndWait(cover, Url("/cover.jpg"));
    EXPECT_FALSE(HoldsCover(cover->KeptCover)) << "kept only when the song ends";
    LoadAndWait(cover, Url("/other.jpg"));
    EXPECT_EQ(cover->KeptCover, jpeg);
    ctx.media.RecordedSongData.Cover = Url("/cover.jpg");
    port.baseName = QStringLiteral("261215232425");
    EXPECT_TRUE(cover->SaveImage());
    QFile saved(CoverFile(port.baseName));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), jpeg);
    EXPECT_FALSE(HoldsCover(cover->KeptCover));
    // The folder is the user's own.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(engine::RecordingFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(CoverImages, WhereSongsEndAtPausesTheNextSongsDownloadLeavesTheEndingSongsCover) {
    START_SERVER_OR_SKIP();
    frmCoverButtons *cover = OpenCover();
    ctx.pause.EndOfSongDetection = 0; // songs end at pauses, found after the page changed
    ctx.media.RecordedSongData.Cover = Url("/cover.jpg");
    LoadAndWait(cover, Url("/cover.jpg"));
    // The next song's page shows a web page as its cover before this song's file closes.
    LoadAndWait(cover, Url("/page.jpg"));
    port.baseName = QStringLiteral("first");
    EXPECT_TRUE(cover->SaveImage());
    QFile saved(CoverFile(port.baseName));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), jpeg);
}

TEST_F(CoverImages, ASongWhoseOwnCoverFailedGetsNone) {
    START_SERVER_OR_SKIP();
    frmCoverButtons *cover = OpenCover();
    ctx.pause.EndOfSongDetection = 1;
    LoadAndWait(cover, Url("/cover.jpg"));
    // The next song's download fails: at its end the cover of the song before is not its cover.
    LoadAndWait(cover, Url("/missing.jpg"));
    port.baseName = QStringLiteral("first");
    ctx.media.RecordedSongData.Cover = Url("/missing.jpg");
    EXPECT_TRUE(cover->SaveImage());
    EXPECT_FALSE(QFile::exists(CoverFile(QStringLiteral("first"))));
}

TEST_F(CoverImages, SaveImageWithoutARecordingWritesNothingAndForgetsTheCover) {
    START_SERVER_OR_SKIP();
    frmCoverButtons *cover = OpenCover();
    ctx.pause.EndOfSongDetection = 0;
    LoadAndWait(cover, Url("/cover.jpg"));
    ctx.media.RecordedSongData.Cover = Url("/cover.jpg");
    port.baseName.clear();
    QVariantList none;
    cover->CallByName(QStringLiteral("SaveImage"), none);
    EXPECT_FALSE(HoldsCover(cover->KeptCover));
    EXPECT_TRUE(QDir(engine::RecordingFolder()).entryList({QStringLiteral("*.jpg")}, QDir::Files).isEmpty());
}

TEST_F(CoverImages, TheCoverFileReplacesALinkPlantedAtItsName) {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("victim.txt"));
    WriteFixture(elsewhere.path(), QStringLiteral("victim.txt"), "keep me");
    const QString folder = home.filePath(QStringLiteral("covers"));
    ASSERT_TRUE(EnsurePrivateFolder(folder));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/song.jpg")));

    EXPECT_TRUE(WriteCoverFile(folder, QStringLiteral("song"), jpeg));
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/song.jpg")).isSymLink());
    QFile written(folder + QStringLiteral("/song.jpg"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), jpeg);
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "keep me");

    EXPECT_FALSE(WriteCoverFile(folder, QStringLiteral("../escape"), jpeg));
    EXPECT_FALSE(EnsurePrivateFolder(target)) << "a file is no folder";
}

TEST(CoverDecoding, TellsThePictureFromItsContentOnly) {
    const QByteArray png = Picture(40, 30, "PNG");
    EXPECT_EQ(DecodeCover(png).size(), QSize(40, 30));
    EXPECT_EQ(DecodeCover(Picture(40, 30, "BMP")).size(), QSize(40, 30));
    EXPECT_TRUE(DecodeCover(QByteArray(5000, 'x')).isNull());
    EXPECT_TRUE(DecodeCover("<html>" + QByteArray(5000, ' ') + "</html>").isNull());
    EXPECT_TRUE(DecodeCover(png.left(png.size() / 3)).isNull()) << "a cut picture is none";
    // A header that claims a picture larger than allowed is refused before decoding.
    EXPECT_TRUE(DecodeCover(Picture(kCoverMaxSide + 1, 2, "BMP")).isNull());
}

} // namespace
} // namespace rec::testing
