// The offline encoder's window, offscreen: the list from the command line, the dialog and
// drops; Start and the busy display; the help keys, the home page, closing, single instance.
#include "dovrane_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/localize_controls.h"
#include "framework/forms/tests/text_fit.h"
#include "offline-encoder/frm_main.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include <algorithm>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QUrl>

namespace {

using dovtest::DovraneTest;
using dovtest::WriteFile;
using fw::forms::Form;

// Records the pages the help window is asked to show.
class FakeWizard : public Form {
public:
    FakeWizard() : Form(QStringLiteral("frmWizard")) {
        procedures_.Add(QStringLiteral("SetUrl"), this, &FakeWizard::SetUrl);
    }
    void SetUrl(QString page, bool online) {
        pages << page + (online ? QStringLiteral(" online") : QString());
    }
    static inline QStringList pages;
};

} // namespace

// Receives the addresses the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

namespace {

class Window : public DovraneTest {
protected:
    void SetUp() override {
        DovraneTest::SetUp();
        for (const char *scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &urls, "open");
    }
    void TearDown() override {
        for (QPointer<dov::frmMain> &w : windows)
            if (w) delete w.data();
        for (const char *scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        fw::forms::FormRegistry::Instance().RemoveMaker(QStringLiteral("frmWizard"));
        DovraneTest::TearDown();
    }
    dov::frmMain &Open(const QStringList &args = {}) {
        auto *w = new dov::frmMain(programFolder, args);
        windows << w;
        w->Load();
        return *w;
    }
    void Drop(QWidget *target, QMimeData *mime) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted()) << target->objectName().toStdString();
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }
    static QMimeData *Files(const QStringList &paths) {
        auto *m = new QMimeData;
        QList<QUrl> list;
        for (const QString &p : paths) list << QUrl::fromLocalFile(p);
        m->setUrls(list);
        return m;
    }

    UrlCatcher urls;
    QList<QPointer<dov::frmMain>> windows;
};

TEST_F(Window, CommandLineFillsTheListWithAbsolutePathsAndWaitsForStart) {
    QDir::setCurrent(home.path(QStringLiteral("home")));
    dov::frmMain &w = Open({QStringLiteral("rel dir/a.wav"), QStringLiteral("/abs/b.WAV"), QString()});
    EXPECT_EQ(w.Encoder().FileList, (QStringList{home.path(QStringLiteral("home/rel dir/a.wav")),
                                                 QStringLiteral("/abs/b.WAV"), QString()}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.cmdStart->isEnabled());
    EXPECT_TRUE(w.Encoder().Jobs().isEmpty()); // no automatic start
    EXPECT_EQ(w.lblVersion->text(), QStringLiteral("2.4.69"));
    EXPECT_EQ(w.size(), w.minimumSize());
    EXPECT_EQ(w.size(), w.maximumSize());

    dov::frmMain &empty = Open();
    EXPECT_TRUE(empty.EndedEarly()); // the first window is still open
}

// Every text of the window fits its control in both languages at 96, 120 and 144 dpi.
TEST_F(Window, TextsFitInEveryLanguageAndResolution) {
    for (const char *language : {"english", "deutsch"})
        for (double dpi : {96.0, 120.0, 144.0}) {
            fw::forms::testing::FontAtDpi font(dpi);
            UserIni({}, QByteArray("Language=") + language + "\r\n");
            fw::ReleaseLocalizer();
            QPointer<dov::frmMain> w = &Open();
            QApplication::processEvents();
            const QStringList faults = fw::forms::testing::TextFaults(w);
            EXPECT_TRUE(faults.isEmpty()) << language << " at " << dpi << " dpi:\n"
                                          << faults.join(u'\n').toStdString();
            w->cmdStop->click();
            delete w.data();
        }
}

// The shipped language files give every text of the window, each key once.
TEST_F(Window, ShippedLanguagesLocalizeTheWindowWithoutComplaint) {
    fw::forms::InstallLanguageFileReport();
    for (const char *language : {"english", "deutsch"}) {
        SCOPED_TRACE(language);
        UserIni({}, QByteArray("Language=") + language + "\r\n");
        fw::ReleaseLocalizer();
        QPointer<dov::frmMain> w = &Open();
        EXPECT_TRUE(ui.boxes.isEmpty()) << (ui.boxes.isEmpty() ? "" : ui.boxes[0].text.toStdString());
        for (QWidget *c : {static_cast<QWidget *>(w->Label1_33), static_cast<QWidget *>(w->Label1_6),
                           static_cast<QWidget *>(w->chkDelTemp), static_cast<QWidget *>(w->cmdSelectFile),
                           static_cast<QWidget *>(w->cmdStart), static_cast<QWidget *>(w->cmdStop),
                           static_cast<QWidget *>(w->lblHomePage)})
            EXPECT_FALSE(c->toolTip().isEmpty() && c->objectName() != u"Label1")
                << c->objectName().toStdString();
        w->cmdStop->click();
        QTest::qWait(10);
    }
}

TEST_F(Window, LoadLocalizesAndSetsTheDeletionBoxOnce) {
    UserIni("DelTemp=0\r\n", "Language=deutsch\r\n");
    dov::frmMain &w = Open();
    EXPECT_EQ(w.cmdStart->text(), QStringLiteral("&Start"));
    EXPECT_EQ(w.chkDelTemp->text(), QStringLiteral("Temporäre Dateien nach dem Kodieren löschen"));
    EXPECT_EQ(w.cmdSelectFile->toolTip(), QStringLiteral("Die zu kodierenden WAV-Dateien wählen"));
    EXPECT_FALSE(w.chkDelTemp->isChecked());
    EXPECT_FALSE(w.Settings().DelTemp);
    w.chkDelTemp->setChecked(true);
    EXPECT_TRUE(w.Settings().DelTemp);
    EXPECT_EQ(ini::GetString(userIni, QStringLiteral("Options"), QStringLiteral("DelTemp"), {}),
              QStringLiteral("0")); // never saved
    UserIni("DelTemp=0\r\n", "Language=deutsch\r\n");
    dov::LoadEncoderSettings(w.Settings(), programFolder, QStringLiteral("Sonvale"));
    EXPECT_TRUE(w.Settings().DelTemp); // the box decides
}

TEST_F(Window, DropsOnEachTargetReplaceTheListAndTextBeeps) {
    dov::frmMain &w = Open();
    QWidget *targets[] = {&w, w.picOptions, w.Label1_33, w.Label1_6, w.imgIcon[0]};
    int n = 0;
    for (QWidget *target : targets) {
        SCOPED_TRACE(target->objectName().toStdString());
        const QStringList files{home.path(QStringLiteral("d%1 a.wav").arg(++n)),
                                home.path(QStringLiteral("b.mp3"))};
        std::unique_ptr<QMimeData> mime(Files(files));
        Drop(target, mime.get());
        EXPECT_EQ(w.Encoder().FileList, files);
        EXPECT_TRUE(w.cmdStart->isEnabled());
        EXPECT_EQ(ui.beeps, 0);
    }
    const QStringList kept = w.Encoder().FileList;
    auto *text = new QMimeData;
    text->setText(QStringLiteral("just some text"));
    std::unique_ptr<QMimeData> owner(text);
    Drop(w.Label1_6, text);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(w.Encoder().FileList, kept);
    auto *web = new QMimeData;
    web->setUrls({QUrl(QStringLiteral("https://www.quenlor.example/a.wav"))});
    std::unique_ptr<QMimeData> webOwner(web);
    Drop(w.picOptions, web);
    EXPECT_EQ(ui.beeps, 2);
    EXPECT_EQ(w.Encoder().FileList, kept);
}

TEST_F(Window, FileDialogReplacesTheListUnlessCancelled) {
    dov::frmMain &w = Open();
    const QStringList chosen{recording + QStringLiteral("/a.wav"), recording + QStringLiteral("/b.wav")};
    ui.files.enqueue(chosen);
    w.cmdSelectFile->click();
    ASSERT_EQ(ui.fileRequests.size(), 1);
    const fw::forms::FileDialogRequest &r = ui.fileRequests[0];
    EXPECT_EQ(r.filter, QStringLiteral("WAV files%1*.wav;*.WAV%1All files%1*%1").arg(QChar(0)));
    EXPECT_EQ(fw::forms::QtNameFilters(r.filter).value(0), QStringLiteral("WAV files (*.wav *.WAV)"));
    EXPECT_EQ(r.title, QStringLiteral("Choose the WAV files to encode"));
    EXPECT_EQ(r.initialFolder, recording);
    EXPECT_TRUE(r.multiSelect);
    EXPECT_TRUE(r.mustExist);
    EXPECT_EQ(w.Encoder().FileList, chosen);
    w.cmdSelectFile->click(); // cancelled
    EXPECT_EQ(w.Encoder().FileList, chosen);
}

// Start runs the job; while it runs the icon turns and Start is disabled; afterwards the
// list is empty and Start stays disabled until files are chosen again.
TEST_F(Window, StartShowsBusyUntilTheJobEnds) {
    FixedIni("WAV44=sleep 1; cp -- \"%1.wav\" \"%2.wav\"\\r\\n");
    const QString wav = recording + QStringLiteral("/B - C.wav");
    ASSERT_TRUE(WriteFile(wav, testwav::ToneWav(0.1)));
    dov::frmMain &w = Open({wav});
    QTest::keyClick(&w, Qt::Key_Return); // the default button
    ASSERT_EQ(w.Encoder().Jobs().size(), 1);
    EXPECT_TRUE(w.Encoder().FileList.isEmpty());
    const proc::JobId job = w.Encoder().Jobs()[0].job;
    QList<qint64> shown;
    while (proc::Status(job).state == proc::JobState::Running) {
        EXPECT_FALSE(w.cmdStart->isEnabled());
        shown << w.imgIcon[0]->pixmap().cacheKey();
        QTest::qWait(60);
    }
    QList<qint64> steps;
    for (int i = 1; i <= 4; ++i) steps << w.imgIcon[i]->pixmap().cacheKey();
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(shown.contains(steps[i - 1])) << "step " << i;
    QTest::qWait(400);
    EXPECT_EQ(w.imgIcon[0]->pixmap().cacheKey(), steps[2]); // idle: imgIcon(3)
    EXPECT_FALSE(w.cmdStart->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(music + QStringLiteral("/B - C.wav")));
    w.cmdStart->setEnabled(true);
    w.cmdStart->click(); // an empty list beeps
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(w.Encoder().Jobs().size(), 1);
}

TEST_F(Window, HelpKeysAndTheHelpTextOpenHelpPages) {
    // Without the help window the keys do nothing.
    dov::frmMain &w = Open();
    QTest::keyClick(w.cmdSelectFile, Qt::Key_F1);
    FakeWizard::pages.clear();
    fw::forms::FormRegistry::Instance().SetMaker(QStringLiteral("frmWizard"), [] { return new FakeWizard; });
    w.cmdSelectFile->setFocus();
    QTest::keyClick(w.cmdSelectFile, Qt::Key_F1);
    QTest::keyClick(w.cmdSelectFile, Qt::Key_F1, Qt::AltModifier);
    QTest::keyClick(w.cmdSelectFile, Qt::Key_F2);
    QTest::keyClick(w.cmdSelectFile, Qt::Key_F2, Qt::AltModifier);
    QTest::keyClick(w.cmdSelectFile, Qt::Key_F3);
    QTest::keyClick(w.cmdSelectFile, Qt::Key_F12);
    QTest::mouseClick(w.txtlblF1, Qt::LeftButton);
    EXPECT_TRUE(w.AssistantActive);
    EXPECT_EQ(FakeWizard::pages,
              (QStringList{QStringLiteral("encode.htm online"), QStringLiteral("encode.htm"),
                           QStringLiteral("wizard.htm online"), QStringLiteral("wizard.htm"),
                           QStringLiteral("search.htm online"), QStringLiteral("encode.htm online"),
                           QStringLiteral("encode.htm online")}));
    w.cmdStop->click();
    EXPECT_EQ(fw::forms::FormRegistry::Instance().Find(QStringLiteral("frmWizard")), nullptr);
}

// The icon and the link open the language file's home page, and only a web address.
TEST_F(Window, HomePageOpensOnlyWebAddresses) {
    dov::frmMain &w = Open();
    QTest::mouseClick(w.imgIcon[0], Qt::LeftButton);
    QTest::mouseClick(w.lblHomePage, Qt::LeftButton);
    EXPECT_EQ(urls.opened, (QList<QUrl>{QUrl(QStringLiteral("https://www.quenlor.example/sonvale/")),
                                        QUrl(QStringLiteral("https://www.quenlor.example/sonvale/"))}));
    QFile lang(programFolder + QStringLiteral("/english.lang"));
    for (const char *address : {"file:///etc/passwd", "mailto:x@quenlor.example", "/bin/sh"}) {
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write(QByteArray("homepage=") + address + "\r\n");
        lang.close();
        fw::ReleaseLocalizer();
        QTest::mouseClick(w.lblHomePage, Qt::LeftButton);
        EXPECT_EQ(urls.opened.size(), 2) << address;
    }
}

// Closing (Esc here) deletes this run's job file, so a running job ends after its song.
TEST_F(Window, ClosingStopsTheJobAfterTheCurrentSong) {
    const QString started = home.path(QStringLiteral("started"));
    FixedIni("WAV44=touch \"" + started.toUtf8() + "\"; sleep 1; cp -- \"%1.wav\" \"%2.wav\"\\r\\n");
    UserIni("DelTemp=1\r\n");
    QStringList files;
    for (const char *n : {"A - 1.wav", "A - 2.wav"}) {
        files << recording + u'/' + QLatin1String(n);
        ASSERT_TRUE(WriteFile(files.last(), testwav::ToneWav(0.1)));
    }
    QPointer<dov::frmMain> w = &Open(files);
    w->cmdStart->click();
    ASSERT_EQ(w->Encoder().Jobs().size(), 1);
    const dov::StartedJob job = w->Encoder().Jobs()[0];
    while (!QFileInfo::exists(started)) QTest::qWait(10);
    QTest::keyClick(w->cmdSelectFile, Qt::Key_Escape);
    EXPECT_FALSE(QFileInfo::exists(job.jobFile));
    EXPECT_FALSE(QFileInfo::exists(job.resultsFile));
    ASSERT_TRUE(proc::WaitFor(job.job, 20000));
    EXPECT_EQ(DovraneTest::Files(music), QStringList{QStringLiteral("A - 1.wav")});
    EXPECT_EQ(DovraneTest::Files(recording), QStringList{QStringLiteral("A - 2.wav")});
    QTest::qWait(10);
    EXPECT_TRUE(w.isNull()); // unloaded and deleted
    // Both logs name the WAV that was left, and only that one.
    const QStringList log = LogLines();
    const auto left = [&](const QString &wav) {
        return std::any_of(log.begin(), log.end(), [&](const QString &l) {
            return l.startsWith(QStringLiteral("ERROR\t")) && l.endsWith(QStringLiteral("\tkept ") + wav);
        });
    };
    EXPECT_TRUE(left(files[1])) << log.join(u'\n').toStdString();
    EXPECT_FALSE(left(files[0])) << log.join(u'\n').toStdString();
    EXPECT_TRUE(ReadText(logs + QStringLiteral("/encode.log")).contains(QStringLiteral("kept ") + files[1]));
}

// A second window of the same program brings the first to the front and ends.
TEST_F(Window, SecondInstanceActivatesTheFirst) {
    dov::frmMain &first = Open();
    first.hide();
    dov::frmMain &second = Open({QStringLiteral("/x.wav")});
    EXPECT_TRUE(second.EndedEarly());
    EXPECT_FALSE(second.isVisible());
    for (int i = 0; i < 100 && !first.isVisible(); ++i) QTest::qWait(10);
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(first.EndedEarly());
}

// The real program: a second start ends by itself while the first keeps running.
TEST_F(Window, SecondStartOfTheProgramEnds) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first, second;
    for (QProcess *p : {&first, &second}) {
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    first.start(QStringLiteral(SONVALE_DOVRANE), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const QString socket = home.path(QStringLiteral("runtime/dovrane.instance"));
    for (int i = 0; i < 500 && !QFileInfo::exists(socket); ++i) QTest::qWait(20);
    ASSERT_TRUE(QFileInfo::exists(socket)) << "the first instance does not listen";
    second.start(QStringLiteral(SONVALE_DOVRANE), {QStringLiteral("/x.wav")});
    EXPECT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    if (!first.waitForFinished(10000)) first.kill();
    first.waitForFinished(5000);
}

} // namespace

#include "window_test.moc"
