// The help window's hidden update check against a local https server: the request, the
// answer's dates, address, message and signed code, and the window's unload afterwards.
#include "base/clock.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/recording_interaction.h"
#include "framework/help/frm_wizard.h"
#include "framework/localizer.h"
#include "framework/registry_settings.h"
#include "help_pages_fixture.h"
#include "platform/shell/folders.h"
#include "tests/support/http_test_server.h"
#include "update_signing.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

using namespace fw::help;
using fw::help::testing::AnswerPage;
using fw::help::testing::TestSigner;

namespace {

// What the window hands to the desktop's opener.
class Opener : public QObject {
    Q_OBJECT
public:
    Opener() {
        for (const char *s : {"http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(s), this, "open");
    }
    ~Opener() override {
        for (const char *s : {"http", "https"}) QDesktopServices::unsetUrlHandler(QLatin1String(s));
    }
    QStringList opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url.toString(); }
};

const QString kCodeRan = QStringLiteral("https://code.example/ran");
const QString kRunningCode =
    QStringLiteral("Sub Main\n  Updater.OpenUrl \"") + kCodeRan + QStringLiteral("\"\nEnd Sub\n");
// 31 January 2024, noon.
constexpr double kNow = 45322.5;

class UpdateCheckWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(maker.ok());
        for (const char *v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString dir = home.filePath(QString::fromLatin1(v));
            QDir().mkpath(dir);
            qputenv(v, dir.toLocal8Bit());
        }
        registry = home.filePath(QStringLiteral("registry"));
        qputenv("SONVALE_REGISTRY_DIR", registry.toLocal8Bit());
        shell::SetVersionInfo({QStringLiteral("Quenlor"), QStringLiteral("Sonvale"), 1, 4, 20});
        program = home.filePath(QStringLiteral("program"));
        fw::help::testing::CopyShippedHelp(program);
        fw::SetLanguageFolder(program);
        fw::Language() = QStringLiteral("english");
        fw::ReleaseLocalizer();
        WizardSettings s{program, &assistant};
        s.updatePublicKey = [this] { return publicKey; };
        s.updateDatesStored = [this](double last, double next) { stored << last << next; };
        InstallHelpWindow(s);
        publicKey = maker.PublicKey();
    }
    void TearDown() override {
        if (auto *w = Wizard()) w->Unload();
        QTest::qWait(50);
        qunsetenv("SONVALE_TEST_CA_FILE");
        fw::forms::FormRegistry::Instance().RemoveMaker(QStringLiteral("frmWizard"));
        fw::Language() = QString();
        fw::ReleaseLocalizer();
        fw::SetLanguageFolder(QString());
        QLocale::setDefault(QLocale::c());
    }
    frmWizard *Wizard() {
        return qobject_cast<frmWizard *>(
            fw::forms::FormRegistry::Instance().Find(QStringLiteral("frmWizard")));
    }
    // Serves the answers (path -> html) and extra routes over https; false: skip.
    bool Serve(const QMap<QString, QByteArray> &answers, QJsonObject routes = {}) {
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            routes[it.key()] = QJsonObject{{QStringLiteral("body"), QString::fromUtf8(it.value())}};
        if (!server.Start(routes, true)) return false;
        qputenv("SONVALE_TEST_CA_FILE", server.CaFile().toLocal8Bit());
        return true;
    }
    // Runs one check; true when the window handled an answer and switched its unload timer on
    // (it is then made to unload at once), false when it unloaded without one.
    bool Check(const QString &path) {
        fw::forms::CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUpdateURL"),
                                     {server.Url(path).toString()});
        frmWizard *w = Wizard();
        if (!w) return false;
        EXPECT_TRUE(w->UpdateMode());
        EXPECT_FALSE(w->isVisible());
        QPointer<frmWizard> window(w);
        (void)QTest::qWaitFor([&] { return !window || !Wizard() || window->tmrUnload->isActive(); }, 30000);
        if (!window || !Wizard()) return false;
        EXPECT_EQ(window->tmrUnload->interval(), 15000);
        window->tmrUnload->setInterval(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Wizard(); }, 5000)) << "the window did not unload";
        return true;
    }
    QString Stored(const char *name) {
        return fw::GetSettingHKCU(QStringLiteral("Flags"), QString::fromLatin1(name),
                                  QStringLiteral("(none)"))
            .toString();
    }
    AnswerPage Signed(const QString &version, const QString &code = kRunningCode) {
        AnswerPage p;
        p.codeVersion = version;
        p.code = code;
        p.signature = maker.Sign(version, code);
        return p;
    }

    QTemporaryDir home;
    QString program, registry;
    bool assistant = false;
    TestSigner maker;
    QString publicKey;
    QList<double> stored;
    testsupport::HttpTestServer server;
    fw::forms::RecordingInteraction ui;
    Opener opener;
    base::FakeClock clock;
    base::ScopedClock useClock{clock};
};

TEST_F(UpdateCheckWindowTest, OnlyGenuineNewerCodeRunsAndTheRestOfEveryAnswerIsHandled) {
    const AnswerPage genuine = [&] {
        AnswerPage p = Signed(QStringLiteral("1.5.0"));
        p.retcode = QStringLiteral("0;7");
        p.href = QStringLiteral("https://www.quenlor.example/down\r\nload.htm ");
        p.message = QStringLiteral("Version 1.5.0 is out: <b>faster</b>");
        return p;
    }();
    AnswerPage otherCode = genuine;
    otherCode.code = QStringLiteral("Sub Main\n  Updater.OpenUrl \"https://evil.example/\"\nEnd Sub\n");
    AnswerPage older = Signed(QStringLiteral("1.4.3"));
    older.retcode = genuine.retcode, older.href = genuine.href, older.message = genuine.message;
    AnswerPage unsigned_ = genuine;
    unsigned_.signature = QString();
    const struct {
        const char *path;
        AnswerPage page;
        bool runs;
    } cases[] = {{"/genuine", genuine, true},
                 {"/other-code", otherCode, false},
                 {"/older", older, false},
                 {"/unsigned", unsigned_, false}};
    QMap<QString, QByteArray> answers;
    for (const auto &c : cases) answers[QLatin1String(c.path)] = c.page.Html();
    if (!Serve(answers)) GTEST_SKIP() << server.Error().toStdString();

    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        opener.opened.clear();
        ui.boxes.clear();
        stored.clear();
        clock.setNow(QDateTime(QDate(2024, 1, 31), QTime(12, 0)));
        // The last request also carries the system's browser identification.
        if (&c == &cases[3])
            fw::WriteRegValue(
                reg::Hive::Users,
                QStringLiteral(".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"),
                QStringLiteral("User Agent"), QVariant(QStringLiteral("Mozilla/4.0 (compatible; Test)")));
        ASSERT_TRUE(Check(QLatin1String(c.path)));
        EXPECT_EQ(Stored("LastUpdateCheck"), u" 45322.5");
        EXPECT_EQ(Stored("NextUpdateCheck"), u" 45329.5");
        EXPECT_EQ(stored, (QList<double>{kNow, kNow + 7}));
        QStringList expected{QStringLiteral("https://www.quenlor.example/download.htm")};
        if (c.runs) expected << kCodeRan;
        EXPECT_EQ(opener.opened, expected);
        ASSERT_EQ(ui.boxes.size(), 1);
        EXPECT_EQ(ui.boxes[0].text, genuine.message);
        EXPECT_EQ(ui.boxes[0].title, u"Sonvale Update Information");
        EXPECT_EQ(ui.boxes[0].style, fw::forms::vbInformation);
        // The window is gone, so the next check loads a fresh one.
        EXPECT_EQ(Wizard(), nullptr);
    }
    // Exactly one request per check, with the program's identification.
    const QList<QByteArray> lines = server.Requests().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QJsonObject request = QJsonDocument::fromJson(lines[i]).object();
        EXPECT_EQ(request[QStringLiteral("path")].toString(), QLatin1String(cases[i].path));
        EXPECT_EQ(request[QStringLiteral("headers")].toObject()[QStringLiteral("User-Agent")].toString(),
                  i < 3 ? QStringLiteral("Sonvale 1.4.20")
                        : QStringLiteral("Mozilla/4.0 (compatible; Test) Sonvale 1.4.20"));
    }
}

// This test runs once more in a child process whose system locale is German (decimal comma).
constexpr char kGermanPass[] = "SONVALE_UPDATE_TEST_GERMAN_PASS";

TEST_F(UpdateCheckWindowTest, RetcodeDatesAreStoredWithABlankAndAPointInEveryLocale) {
    const bool germanPass = qEnvironmentVariableIsSet(kGermanPass);
    if (germanPass) {
        ASSERT_EQ(QLocale::system().decimalPoint(), u",");
    }
    const struct {
        const char *retcode;
        const char *next;
        double days;
    } cases[] = {
        {"0;7", " 45329.5", 7}, {"0;0.5", " 45323", 0.5}, {"5", " 45323.5", 1}, {"0;abc", " 45322.5", 0}};
    QMap<QString, QByteArray> answers;
    for (const auto &c : cases) {
        AnswerPage p;
        p.retcode = QString::fromLatin1(c.retcode);
        answers[u'/' + QString::number(qHash(QByteArray(c.retcode)))] = p.Html();
    }
    // An answer without retcode leaves the dates as they were.
    answers[QStringLiteral("/nothing")] = AnswerPage().Html();
    if (!Serve(answers)) GTEST_SKIP() << server.Error().toStdString();
    for (const QLocale &locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.retcode) + " in " + locale.name().toStdString());
            stored.clear();
            ASSERT_TRUE(Check(u'/' + QString::number(qHash(QByteArray(c.retcode)))));
            EXPECT_EQ(Stored("LastUpdateCheck"), u" 45322.5");
            EXPECT_EQ(Stored("NextUpdateCheck"), QLatin1String(c.next));
            EXPECT_EQ(stored, (QList<double>{kNow, kNow + c.days}));
        }
        stored.clear();
        ASSERT_TRUE(Check(QStringLiteral("/nothing")));
        EXPECT_TRUE(stored.isEmpty());
        EXPECT_EQ(Stored("NextUpdateCheck"), u" 45322.5");
    }
    if (germanPass) return;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"LC_ALL", "LC_NUMERIC", "LANG"})
        env.insert(QLatin1String(v), QStringLiteral("de_DE.UTF-8"));
    env.insert(QLatin1String(kGermanPass), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral(
            "--gtest_filter=UpdateCheckWindowTest.RetcodeDatesAreStoredWithABlankAndAPointInEveryLocale")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(UpdateCheckWindowTest, NoAnswerUnloadsAtOnceAndHelpPagesEndUpdateMode) {
    QJsonObject routes;
    routes[QStringLiteral("/slow")] = QJsonObject{{QStringLiteral("body"), QString::fromUtf8([] {
                                                       AnswerPage p;
                                                       p.retcode = QStringLiteral("0;7");
                                                       return p.Html();
                                                   }())},
                                                  {QStringLiteral("delay"), 2}};
    routes[QStringLiteral("/empty")] = QJsonObject{{QStringLiteral("body"), QString()}};
    if (!Serve({}, routes)) GTEST_SKIP() << server.Error().toStdString();
    // 404, and a plain http address: nothing stored, the window unloads without waiting.
    EXPECT_FALSE(Check(QStringLiteral("/missing")));
    fw::forms::CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUpdateURL"),
                                 {QStringLiteral("http://127.0.0.1:%1/empty").arg(server.Port())});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Wizard(); }, 10000));
    EXPECT_EQ(Stored("NextUpdateCheck"), u"(none)");
    // An empty page: the window waits for its unload timer.
    EXPECT_TRUE(Check(QStringLiteral("/empty")));
    EXPECT_EQ(Stored("NextUpdateCheck"), u"(none)");

    // A help page opened while the answer is on its way: the window is a help window now.
    fw::forms::CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUpdateURL"),
                                 {server.Url(QStringLiteral("/slow")).toString()});
    fw::forms::CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"),
                                 {QStringLiteral("index.htm"), false});
    frmWizard *w = Wizard();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->UpdateMode());
    QTest::qWait(3500);
    EXPECT_EQ(Wizard(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->tmrUnload->isActive());
    EXPECT_EQ(Stored("NextUpdateCheck"), u"(none)");
}

TEST_F(UpdateCheckWindowTest, ElevationIsAskedOnlyForGenuineCodeAndRefusingItStillUnloads) {
    AnswerPage genuine = Signed(QStringLiteral("2.0.0"));
    genuine.update = true;
    AnswerPage forged = genuine;
    forged.code = QStringLiteral("Sub Main\nEnd Sub\n");
    AnswerPage plain = Signed(QStringLiteral("2.0.0")); // no update element: no question
    if (!Serve({{QStringLiteral("/genuine"), genuine.Html()},
                {QStringLiteral("/forged"), forged.Html()},
                {QStringLiteral("/plain"), plain.Html()}}))
        GTEST_SKIP() << server.Error().toStdString();
    // Machine settings that cannot be written (a folder stands where the hive would be).
    QDir().mkpath(registry);
    QFile::remove(registry + QStringLiteral("/HKLM.reg"));
    ASSERT_TRUE(QDir().mkpath(registry + QStringLiteral("/HKLM.reg")));

    // An elevated start that is there (ours, which starts nothing), and the user says No.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    {
        QFile fake(bin.filePath(QStringLiteral("pkexec")));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\nexit 0\n");
        fake.close();
        fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);
    ui.answers.enqueue(fw::forms::vbNo);

    ASSERT_TRUE(Check(QStringLiteral("/forged")));
    EXPECT_TRUE(ui.boxes.isEmpty());
    ASSERT_TRUE(Check(QStringLiteral("/genuine")));
    qputenv("PATH", oldPath);
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(ui.boxes[0].text, fw::FormatMsg(QStringLiteral("989VI")));
    EXPECT_EQ(ui.boxes[0].style, fw::forms::vbYesNo | fw::forms::vbCritical);
    EXPECT_TRUE(opener.opened.isEmpty()) << "the code ran";
    ASSERT_TRUE(Check(QStringLiteral("/plain")));
    EXPECT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(opener.opened, QStringList{kCodeRan});
    // Without a key of the maker update code never runs.
    publicKey.clear();
    opener.opened.clear();
    ASSERT_TRUE(Check(QStringLiteral("/plain")));
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(UpdateCheckWindowTest, UpdateCodeDownloadsCheckedFilesAndStartsOnlyThose) {
    QTemporaryDir out;
    const QString marker = out.filePath(QStringLiteral("started.txt"));
    const QByteArray tool = "#!/bin/sh\nout=\"$1\"; shift\nprintf '%s\\n' \"$@\" > \"$out\"\n";
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(tool, QCryptographicHash::Sha256).toHex());
    // The answer names the server's own address, so it is written once the server listens.
    const QString answer = out.filePath(QStringLiteral("answer.htm"));
    QJsonObject routes;
    routes[QStringLiteral("/files/tool.sh")] =
        QJsonObject{{QStringLiteral("body"), QString::fromLatin1(tool)}};
    routes[QStringLiteral("/answer")] = QJsonObject{{QStringLiteral("file"), answer}};
    if (!Serve({}, routes)) GTEST_SKIP() << server.Error().toStdString();
    const QString base = server.Url(QString()).toString();
    const QString code = QStringLiteral(R"(Sub Main
  a = Updater.Download("%1/files/tool.sh", "tool.sh", "%2")
  b = Updater.Download("%1/files/tool.sh", "other.sh", "%3")
  c = Updater.Download("%1/files/tool.sh", "../tool.sh", "%2")
  d = Updater.Download("http://127.0.0.1:%4/files/tool.sh", "plain.sh", "%2")
  e = Updater.Start("other.sh", "%5")
  f = Updater.Start("tool.sh", "%5", "two words", "semi;colon $HOME")
  Updater.OpenUrl "https://result.example/?r=" & a & b & c & d & e & f
End Sub
)")
                             .arg(base, sha, QString(64, u'0'))
                             .arg(server.Port())
                             .arg(marker);
    fw::help::testing::WriteFile(answer, Signed(QStringLiteral("1.4.21"), code).Html());
    ASSERT_TRUE(Check(QStringLiteral("/answer")));
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0].toStdString(), "https://result.example/?r=TrueFalseFalseFalseFalseTrue");
    // The update folder lies in the program's data folder (named after the test program here).
    const QString folder =
        home.filePath(QStringLiteral("XDG_DATA_HOME/") + shell::ProgramName() + QStringLiteral("/Update"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/tool.sh")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/other.sh")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(marker).size() > 0; }, 10000));
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("two words\nsemi;colon $HOME\n"));
}

TEST_F(UpdateCheckWindowTest, OnlyAbsoluteWebAddressesAreOpened) {
    const struct {
        const char *href;
        const char *opened; // nullptr: nothing is opened
    } cases[] = {{"  http://www.quenlor.example/get.htm\n", "http://www.quenlor.example/get.htm"},
                 {"file:///etc/passwd", nullptr},
                 {"javascript:alert(1)", nullptr},
                 {"mailto:someone@quenlor.example", nullptr},
                 {"download.htm", nullptr},
                 {"//www.quenlor.example/get.htm", nullptr},
                 {"https:///no-host", nullptr}};
    QMap<QString, QByteArray> answers;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        AnswerPage p;
        p.href = QString::fromLatin1(cases[i].href);
        answers[QStringLiteral("/%1").arg(i)] = p.Html();
    }
    if (!Serve(answers)) GTEST_SKIP() << server.Error().toStdString();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].href);
        opener.opened.clear();
        ASSERT_TRUE(Check(QStringLiteral("/%1").arg(i)));
        EXPECT_EQ(opener.opened,
                  cases[i].opened ? QStringList{QLatin1String(cases[i].opened)} : QStringList());
    }
}

TEST_F(UpdateCheckWindowTest, TheAnswersMessageIsShownAsPlainText) {
    AnswerPage page;
    page.message = QStringLiteral("<b>bold</b> & <a href=\"https://evil.example/\">link</a>");
    page.messageTitle = QStringLiteral("News");
    if (!Serve({{QStringLiteral("/message"), page.Html()}})) GTEST_SKIP() << server.Error().toStdString();
    fw::forms::SetInteraction(nullptr); // the real message box
    QString text, title;
    int format = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                text = box->text();
                title = box->windowTitle();
                format = int(box->textFormat());
                box->accept();
            }
    });
    poll.start(50);
    ASSERT_TRUE(Check(QStringLiteral("/message")));
    fw::forms::SetInteraction(&ui);
    EXPECT_EQ(text, page.message);
    EXPECT_EQ(title, u"News");
    EXPECT_EQ(format, int(Qt::PlainText));
}

} // namespace

#include "update_check_window_test.moc"
