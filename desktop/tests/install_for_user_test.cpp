// The suite installed the way the README says, into the user's own prefix (~/.local of a
// temporary HOME): the user's autostart folder gets the player host's entry; the host started
// as the session starts it registers its plug-in at its first start, and a desktop player's
// track reaches the values the plug-in writes, with no further step.
#include "desktop/tests/exec_line.h"
#include "platform/registry/registry.h"
#include "tests/support/private_bus.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kClass = QStringLiteral("{4DB2DDEA-226A-4791-9F22-D293B7105258}");

// What a user's session has: a HOME, no folders of the XDG variables set elsewhere.
QProcessEnvironment UserEnvironment(const QString &home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "SONVALE_REGISTRY_DIR", "TMPDIR"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

bool WaitForLine(QProcess &p, const QString &text, QString *seen, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!seen->contains(text)) {
        if (deadline.hasExpired()) return false;
        if (!p.waitForReadyRead(200) && p.state() == QProcess::NotRunning) return false;
        *seen += QString::fromUtf8(p.readAll());
    }
    return true;
}

class InstalledForUser : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home_ = new QTemporaryDir;
        QProcess cmake;
        cmake.setProcessEnvironment(UserEnvironment(home_->path()));
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(SONVALE_CMAKE),
                    {QStringLiteral("--install"), QStringLiteral(SONVALE_BUILD_DIR),
                     QStringLiteral("--prefix"), home_->path() + QStringLiteral("/.local")});
        installed_ = cmake.waitForFinished(300000) && cmake.exitStatus() == QProcess::NormalExit &&
                     cmake.exitCode() == 0;
        output_ = new QString(QString::fromUtf8(cmake.readAll()));
    }
    static void TearDownTestSuite() {
        delete home_;
        delete output_;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << output_->toStdString(); }
    void TearDown() override { qunsetenv("SONVALE_REGISTRY_DIR"); }

    static QString Home(const QString &sub) { return home_->path() + u'/' + sub; }

    static QTemporaryDir *home_;
    static QString *output_;
    static bool installed_;
};

QTemporaryDir *InstalledForUser::home_ = nullptr;
QString *InstalledForUser::output_ = nullptr;
bool InstalledForUser::installed_ = false;

TEST_F(InstalledForUser, TheAutostartEntryNamesTheInstalledHost) {
    const QString entry = Home(QStringLiteral(".config/autostart/sonvale-player-host.desktop"));
    ASSERT_TRUE(QFileInfo::exists(entry)) << output_->toStdString();
    const QStringList exec = ExecOf(entry);
    ASSERT_EQ(exec.size(), 1);
    const QFileInfo host(exec.first());
    EXPECT_EQ(host.absoluteFilePath(), Home(QStringLiteral(".local/lib/sonvale/sonvale-player-host")));
    EXPECT_TRUE(host.isFile() && host.isExecutable());
    for (const char *beside : {"libSonvale4WMP.so", "sonvale-regsvr"})
        EXPECT_TRUE(QFileInfo::exists(host.absolutePath() + u'/' + QLatin1String(beside))) << beside;

    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty()) return; // desktop-file-utils not installed: the checks above stand
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(validate, {entry});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("error:"))) << out.toStdString();
}

TEST_F(InstalledForUser, TheHostStartedFromItsEntryRegistersItsPluginAndPublishesThePlayersTrack) {
    testsupport::PrivateBus bus;
    QString why;
    if (!bus.start(&why)) GTEST_SKIP() << why.toStdString();
    const QProcessEnvironment env = bus.environment(UserEnvironment(home_->path()));
    // This process reads the registry the installed programs write under that HOME.
    qputenv("SONVALE_REGISTRY_DIR", QFile::encodeName(Home(QStringLiteral(".config/Sonvale/registry"))));
    ASSERT_FALSE(reg::KeyExists(reg::Hive::ClassesRoot, QStringLiteral("CLSID\\") + kClass))
        << "a fresh HOME";

    const QStringList exec = ExecOf(Home(QStringLiteral(".config/autostart/sonvale-player-host.desktop")));
    ASSERT_FALSE(exec.isEmpty());
    QProcess host;
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(exec.first(), exec.mid(1));
    QString hostLog;
    ASSERT_TRUE(WaitForLine(host, QStringLiteral("ready"), &hostLog)) << hostLog.toStdString();
    const auto server =
        reg::QueryValue(reg::Hive::ClassesRoot,
                        QStringLiteral("CLSID\\") + kClass + QStringLiteral("\\InprocServer32"), QString());
    ASSERT_TRUE(server) << hostLog.toStdString();
    EXPECT_EQ(server->text, Home(QStringLiteral(".local/lib/sonvale/libSonvale4WMP.so")));

    QProcess player;
    ASSERT_FALSE(testsupport::StartReadyHelper(player, QStringLiteral(SONVALE_FAKE_PLAYER),
                                               {QStringLiteral("vlc")}, env)
                     .isEmpty());
    player.write(R"(play {"mpris:trackid": {"o": "/t/1"}, "xesam:title": "Installed Song", )"
                 R"("xesam:artist": ["Ann"], "xesam:album": "Record", "xesam:genre": ["Jazz"]})"
                 "\n");
    const QString dataKey = QStringLiteral("Software\\Microsoft\\MediaPlayer\\UIPlugins\\") + kClass;
    auto value = [&](const char *name) {
        const auto v = reg::QueryValue(reg::Hive::CurrentUser, dataKey, QLatin1String(name));
        return v ? v->text : QStringLiteral("<missing>");
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return value("Title") == QStringLiteral("Installed Song"); }, 10000))
        << value("Title").toStdString() << (hostLog + QString::fromUtf8(host.readAll())).toStdString();
    EXPECT_EQ(value("Status"), QStringLiteral("Playing"));
    EXPECT_EQ(value("Artist"), QStringLiteral("Ann"));
    EXPECT_EQ(value("Album"), QStringLiteral("Record"));
    EXPECT_EQ(value("Genre"), QStringLiteral("Jazz"));

    player.write("quit\n");
    testsupport::StopHelper(player);
    testsupport::StopHelper(host);
    EXPECT_EQ(value("Status"), QStringLiteral("Unloaded"));
}

} // namespace
