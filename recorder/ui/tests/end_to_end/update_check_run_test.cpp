// The real recorder started with "-update -dontask" against a local https server (whose test
// certificate only the test tells it to trust): one request to the manual update page with
// the program's identification, the answer's dates stored (under a German locale), its signed
// code run.
#include "base/convert.h"
#include "base/datetime.h"
#include "framework/hardcore_tools.h"
#include "framework/help/tests/update_signing.h"
#include "framework/registry_settings.h"
#include "platform/ini/ini.h"
#include "platform/shell/folders.h"
#include "run_support.h"
#include "tests/support/http_test_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Run as root (the test in CI, a container), the settings folders stand for another user's:
// the restarted recorder writes them as root, and what it leaves there must stay the user's.
struct SettingsOwner {
    uid_t uid = 0;
    gid_t gid = 0;
    bool active() const { return uid != 0; }
};

SettingsOwner GiveToAnotherUser(const QStringList &folders) {
    SettingsOwner owner;
    const passwd *nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (!nobody) return owner;
    owner = {nobody->pw_uid, nobody->pw_gid};
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QStringList all{folder};
        while (it.hasNext()) all.append(it.next());
        for (const QString &path : all)
            if (::lchown(QFile::encodeName(path).constData(), owner.uid, owner.gid) != 0) return {};
    }
    return owner;
}

// Entries under folders that another owner than the user's holds.
QStringList NotTheUsers(const QStringList &folders, const SettingsOwner &owner) {
    QStringList wrong;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QStringList all{folder};
        while (it.hasNext()) all.append(it.next());
        for (const QString &path : all) {
            struct stat st {};
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid != owner.uid)
                wrong.append(path);
        }
    }
    return wrong;
}

bool Write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The program folder: the recorder and its files, the language file's home page pointing at
// the test server and the fixed INI holding the test's public key.
bool MakeProgramFolder(const QString &folder, const QString &homepage, const QString &publicKey) {
    const QString bin = QFileInfo(QStringLiteral(SONVALE_RECORDER)).path();
    if (!QDir().mkpath(folder)) return false;
    QStringList files = QDir(bin).entryList(
        {QStringLiteral("*.ini"), QStringLiteral("*.lang"), QStringLiteral("*.nav")}, QDir::Files);
    files << QStringLiteral("sonvale");
    for (const QString &f : files)
        if (!QFile::copy(bin + u'/' + f, folder + u'/' + f)) return false;
    QFile::setPermissions(folder + QStringLiteral("/english.lang"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(folder + QStringLiteral("/SonvaleFix.ini"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile lang(folder + QStringLiteral("/english.lang"));
    if (!lang.open(QIODevice::ReadOnly)) return false;
    QStringList lines = QString::fromUtf8(lang.readAll()).split(u'\n');
    lang.close();
    for (QString &l : lines)
        if (l.startsWith(QStringLiteral("homepage="))) l = QStringLiteral("homepage=") + homepage + u'\r';
    return Write(lang.fileName(), lines.join(u'\n').toUtf8()) &&
           ini::WriteString(folder + QStringLiteral("/SonvaleFix.ini"), QStringLiteral("Update"),
                            QStringLiteral("PublicKey"), publicKey);
}

// The processes a program started whose name is that of the web engine's helper.
int WebEngineHelpersOf(qint64 pid) {
    int count = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (close > 0 && fields.size() > 1 && fields[1].toLongLong() == pid &&
            line.contains("(QtWebEngineProc"))
            ++count;
    }
    return count;
}

TEST(UpdateCheckRun, UpdateSwitchAsksTheUpdatePageOnceStoresTheDatesAndRunsSignedCode) {
    e2e::RunFolders folders;
    ASSERT_TRUE(folders.valid());
    const auto Path = [&folders](const char *sub) { return folders.path(QLatin1String(sub)); };
    ASSERT_TRUE(QDir().mkpath(Path("out")));
    fw::help::testing::TestSigner maker;
    ASSERT_TRUE(maker.ok());

    // The update page and a file the update code fetches and starts.
    const QString marker = Path("out/started.txt");
    const QByteArray tool = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$1\"\n";
    const QString os = fw::GetOSVersion(QStringLiteral("."));
    const QString page = QStringLiteral("/sonvale/updatemanual.php?v=%1.%2.%3&os=%4")
                             .arg(SONVALE_VERSION_MAJOR)
                             .arg(SONVALE_VERSION_MINOR)
                             .arg(SONVALE_VERSION_PATCH)
                             .arg(os);
    QJsonObject routes;
    routes[page] = QJsonObject{{QStringLiteral("file"), Path("out/answer.htm")}};
    routes[QStringLiteral("/files/tool.sh")] =
        QJsonObject{{QStringLiteral("body"), QString::fromLatin1(tool)}};
    testsupport::HttpTestServer server;
    if (!server.Start(routes, true)) GTEST_SKIP() << server.Error().toStdString();
    const QString code =
        QStringLiteral("Sub Main\n  If Updater.Download(\"%1\", \"tool.sh\", \"%2\") Then Updater.Start "
                       "\"tool.sh\", \"%3\", \"ran\"\nEnd Sub\n")
            .arg(server.Url(QStringLiteral("/files/tool.sh")).toString(),
                 QString::fromLatin1(QCryptographicHash::hash(tool, QCryptographicHash::Sha256).toHex()),
                 marker);
    fw::help::testing::AnswerPage answer;
    answer.retcode = QStringLiteral("0;7");
    answer.message = QStringLiteral("Not shown with -dontask");
    answer.codeVersion =
        QStringLiteral("%1.%2.%3").arg(SONVALE_VERSION_MAJOR).arg(SONVALE_VERSION_MINOR + 1).arg(0);
    answer.code = code;
    answer.signature = maker.Sign(answer.codeVersion, code);
    ASSERT_TRUE(Write(Path("out/answer.htm"), answer.Html()));

    const QString program = Path("program");
    ASSERT_TRUE(
        MakeProgramFolder(program, server.Url(QStringLiteral("/sonvale/")).toString(), maker.PublicKey()));
    folders.writeUserIni({});
    // The registry the program uses, read and written here too.
    qputenv("SONVALE_REGISTRY_DIR", Path("registry").toLocal8Bit());
    shell::SetVersionInfo({QStringLiteral("Quenlor"), QStringLiteral("Sonvale"), SONVALE_VERSION_MAJOR,
                           SONVALE_VERSION_MINOR, SONVALE_VERSION_PATCH});
    ASSERT_TRUE(fw::WriteRegValue(
        reg::Hive::Users,
        QStringLiteral(".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"),
        QStringLiteral("User Agent"), QVariant(QStringLiteral("Mozilla/5.0 (X11; Test)"))));

    // The demo device: nothing needs to be recorded.
    const QStringList settingsFolders{Path("config"), Path("data"), Path("registry")};
    for (const QString &f : settingsFolders) ASSERT_TRUE(QDir().mkpath(f));
    const SettingsOwner user = GiveToAnotherUser(settingsFolders);
    QProcessEnvironment env = folders.environment(QString());
    env.remove(QStringLiteral("SONVALE_CAPTURE_FILE"));
    env.insert(QStringLiteral("SONVALE_REGISTRY_DIR"), Path("registry"));
    env.insert(QStringLiteral("SONVALE_TEST_CA_FILE"), server.CaFile());
    env.insert(QStringLiteral("SONVALE_MESSAGE_LOG"), Path("out/messages.log"));
    // A locale with a decimal comma: the stored dates keep their point.
    for (const char *v : {"LC_ALL", "LC_NUMERIC", "LANG"})
        env.insert(QLatin1String(v), QStringLiteral("de_DE.UTF-8"));
    const double before = vb::ToDateSerial(QDateTime::currentDateTime());
    QProcess recorder;
    e2e::StartRecorder(recorder, program + QStringLiteral("/sonvale"), env, folders,
                       {QStringLiteral("-update"), QStringLiteral("-dontask")});
    ASSERT_TRUE(recorder.waitForStarted(10000));

    const auto stored = [](const char *name) {
        return fw::GetSettingHKCU(QStringLiteral("Flags"), QLatin1String(name), QString()).toString();
    };
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 90000 && recorder.state() == QProcess::Running &&
           (stored("NextUpdateCheck").isEmpty() || QFileInfo(marker).size() == 0))
        QThread::msleep(200);
    // Time for a second request, should one be made.
    QThread::msleep(2000);
    const bool running = recorder.state() == QProcess::Running;
    // The answer showed nothing (its message not, under "-dontask"): no web engine was started.
    EXPECT_EQ(WebEngineHelpersOf(recorder.processId()), 0);
    recorder.terminate();
    if (!recorder.waitForFinished(10000)) {
        recorder.kill();
        recorder.waitForFinished(5000);
    }
    const double after = vb::ToDateSerial(QDateTime::currentDateTime());
    ASSERT_TRUE(running) << "the recorder ended early";

    QStringList paths, agents;
    for (const QByteArray &line : server.Requests().trimmed().split('\n')) {
        const QJsonObject r = QJsonDocument::fromJson(line).object();
        paths << r[QStringLiteral("path")].toString();
        agents << r[QStringLiteral("headers")].toObject()[QStringLiteral("User-Agent")].toString();
    }
    ASSERT_EQ(paths, (QStringList{page, QStringLiteral("/files/tool.sh")}));
    EXPECT_EQ(agents[0], QStringLiteral("Mozilla/5.0 (X11; Test) Sonvale %1.%2.%3")
                             .arg(SONVALE_VERSION_MAJOR)
                             .arg(SONVALE_VERSION_MINOR)
                             .arg(SONVALE_VERSION_PATCH));

    const QString last = stored("LastUpdateCheck"), next = stored("NextUpdateCheck");
    ASSERT_TRUE(last.startsWith(u' ')) << last.toStdString();
    ASSERT_TRUE(next.startsWith(u' ')) << next.toStdString();
    EXPECT_FALSE(last.contains(u',')) << last.toStdString();
    EXPECT_GE(vb::Val(last), before - 1e-6);
    EXPECT_LE(vb::Val(last), after + 1e-6);
    EXPECT_NEAR(vb::Val(next) - vb::Val(last), 7, 1e-6);

    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the update code did not start its file";
    EXPECT_EQ(started.readAll(), (marker + QStringLiteral("\nran\n")).toUtf8());
}

TEST(UpdateCheckRun, UpdateCodeThatNeedsTheMachineSettingsAsksAndRestartsThroughPkexec) {
    e2e::RunFolders folders;
    ASSERT_TRUE(folders.valid());
    const auto Path = [&folders](const char *sub) { return folders.path(QLatin1String(sub)); };
    ASSERT_TRUE(QDir().mkpath(Path("out")));
    ASSERT_TRUE(QDir().mkpath(Path("bin")));
    ASSERT_TRUE(QDir().mkpath(Path("root")));
    fw::help::testing::TestSigner maker;
    ASSERT_TRUE(maker.ok());

    // Signed code that installs an update (it needs the machine settings).
    const QString os = fw::GetOSVersion(QStringLiteral("."));
    const QString page = QStringLiteral("/sonvale/updatemanual.php?v=%1.%2.%3&os=%4")
                             .arg(SONVALE_VERSION_MAJOR)
                             .arg(SONVALE_VERSION_MINOR)
                             .arg(SONVALE_VERSION_PATCH)
                             .arg(os);
    testsupport::HttpTestServer server;
    if (!server.Start(QJsonObject{{page, QJsonObject{{QStringLiteral("file"), Path("out/answer.htm")}}}},
                      true))
        GTEST_SKIP() << server.Error().toStdString();
    fw::help::testing::AnswerPage answer;
    answer.retcode = QStringLiteral("0;7");
    answer.codeVersion =
        QStringLiteral("%1.%2.%3").arg(SONVALE_VERSION_MAJOR).arg(SONVALE_VERSION_MINOR + 1).arg(0);
    answer.code = QStringLiteral("Sub Main\nEnd Sub\n");
    answer.update = true;
    answer.signature = maker.Sign(answer.codeVersion, answer.code);
    ASSERT_TRUE(Write(Path("out/answer.htm"), answer.Html()));
    const QString program = Path("program");
    ASSERT_TRUE(
        MakeProgramFolder(program, server.Url(QStringLiteral("/sonvale/")).toString(), maker.PublicKey()));
    folders.writeUserIni({});

    // The machine hive cannot be replaced (a folder stands in its place, which stops root too).
    ASSERT_TRUE(QDir().mkpath(Path("registry/HKLM.reg")));
    // The platform's elevated start, ours: it writes down what it was asked to start, grants
    // the rights (the machine hive can be written from now on) and runs the command as pkexec
    // does, in a clean environment with the administrator's home; only the test's own
    // variables are added.
    const QString started = Path("out/pkexec.txt");
    const QByteArray q = "\"";
    const auto Quoted = [&](const char *sub) { return q + QFile::encodeName(Path(sub)) + q; };
    ASSERT_TRUE(Write(Path("bin/pkexec"),
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + Quoted("out/argv.tmp") +
                          "\nmv " + Quoted("out/argv.tmp") + " " + q + QFile::encodeName(started) + q +
                          "\necho $$ > " + Quoted("out/elevated.pid") + "\nrmdir " + Quoted("registry/HKLM.reg") +
                          "\nexec /usr/bin/env -i PATH=/usr/bin:/bin HOME=" + QFile::encodeName(Path("root")) +
                          " SONVALE_TEST_CA_FILE=" +
                          QFile::encodeName(server.CaFile()) + " SONVALE_MESSAGE_LOG=" +
                          QFile::encodeName(Path("out/elevated-messages.log")) + " \"$@\"\n"));
    QFile::setPermissions(Path("bin/pkexec"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QStringList settingsFolders{Path("config"), Path("data"), Path("registry")};
    for (const QString &f : settingsFolders) ASSERT_TRUE(QDir().mkpath(f));
    const SettingsOwner user = GiveToAnotherUser(settingsFolders);
    QProcessEnvironment env = folders.environment(QString());
    env.remove(QStringLiteral("SONVALE_CAPTURE_FILE"));
    env.insert(QStringLiteral("SONVALE_REGISTRY_DIR"), Path("registry"));
    env.insert(QStringLiteral("SONVALE_TEST_CA_FILE"), server.CaFile());
    env.insert(QStringLiteral("SONVALE_MESSAGE_LOG"), Path("out/messages.log"));
    env.insert(QStringLiteral("PATH"), Path("bin") + u':' + env.value(QStringLiteral("PATH")));
    QProcess recorder;
    e2e::StartRecorder(recorder, program + QStringLiteral("/sonvale"), env, folders,
                       {QStringLiteral("-update")});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    // The question takes its default answer, Yes: the recorder starts itself elevated and ends.
    const bool ended = recorder.waitForFinished(90000);
    if (!ended) {
        recorder.kill();
        recorder.waitForFinished(5000);
    }
    // The elevated recorder runs on the user's settings: it asks the update page again, finds
    // the machine settings in the user's registry folder writable and writes them.
    const auto elevatedPid = [&] {
        QFile f(Path("out/elevated.pid"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    };
    const auto asked = [&] { return server.Requests().count("updatemanual.php"); };
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 90000 && (asked() < 2 || !QFileInfo(Path("registry/HKLM.reg")).isFile()))
        QThread::msleep(200);
    const bool elevatedWrote = QFileInfo(Path("registry/HKLM.reg")).isFile();
    const int pid = elevatedPid();
    const bool elevatedRan = pid > 0 && ::kill(pid, 0) == 0;
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 300 && ::kill(pid, 0) == 0; ++i) QThread::msleep(100);
        if (::kill(pid, 0) == 0) ::kill(pid, SIGKILL);
    }
    ASSERT_TRUE(ended) << "the recorder did not end";
    QFile log(Path("out/messages.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString boxes = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(boxes.contains(QStringLiteral("\t20\tSonvale cannot write its machine-wide settings")))
        << boxes.toStdString();
    EXPECT_TRUE(boxes.contains(QStringLiteral("Shall Sonvale start again with administrator rights")));
    QFile argv(started);
    ASSERT_TRUE(argv.open(QIODevice::ReadOnly)) << "pkexec was not started";
    const QStringList words = QString::fromUtf8(argv.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(words.size(), 3);
    EXPECT_EQ(words.first(), QStringLiteral("/usr/bin/env"));
    EXPECT_EQ(words.mid(words.size() - 2),
              (QStringList{QFileInfo(program + QStringLiteral("/sonvale")).absoluteFilePath(),
                           QStringLiteral("-update")}));
    for (const QString &v : {QStringLiteral("XDG_CONFIG_HOME=") + Path("config"),
                             QStringLiteral("XDG_DATA_HOME=") + Path("data"),
                             QStringLiteral("SONVALE_REGISTRY_DIR=") + Path("registry")})
        EXPECT_TRUE(words.contains(v)) << v.toStdString() << "\n" << words.join(u'\n').toStdString();
    EXPECT_TRUE(elevatedRan) << "the elevated recorder did not keep running";
    EXPECT_TRUE(elevatedWrote) << "the elevated recorder did not write the user's machine settings";
    EXPECT_GE(asked(), 2);
    if (user.active()) {
        const QStringList wrong = NotTheUsers(settingsFolders, user);
        EXPECT_TRUE(wrong.isEmpty()) << "no longer the user's: " << wrong.join(u'\n').toStdString();
    }
}

} // namespace
