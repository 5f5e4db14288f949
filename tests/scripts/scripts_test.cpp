// The install-build-run commands as a user starts them, on a copy of scripts/ in a temporary
// tree: a user whose sudo cannot work is told the apt-get line to run as root, and the run
// command shows where its build is and names only the songs of its own run, and says so when
// a recorder already running in the session took its start over.
#include <gtest/gtest.h>

#include <csignal>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSource = QStringLiteral(SONVALE_SOURCE_DIR);

bool WriteFile(const QString &path, const QByteArray &text, QFile::Permissions mode = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) return false;
    f.close();
    return mode == QFile::Permissions() || f.setPermissions(mode);
}

QByteArray ReadFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A tree with the real scripts and the shipped settings, and a home folder for the user.
struct Tree {
    QTemporaryDir dir;
    bool valid = false;

    Tree() {
        if (!dir.isValid()) return;
        valid = true;
        for (const QString &name : QDir(kSource + QStringLiteral("/scripts")).entryList(QDir::Files))
            valid = valid && QFile::copy(kSource + QStringLiteral("/scripts/") + name,
                                         path(QStringLiteral("scripts/"), name));
        valid = valid && QFile::copy(kSource + QStringLiteral("/data/Sonvale.ini"),
                                     path(QStringLiteral("data/"), QStringLiteral("Sonvale.ini")));
        valid = valid && QDir().mkpath(path(QStringLiteral("home")));
        valid = valid && QDir().mkpath(runtime()) &&
                ::chmod(QFile::encodeName(runtime()).constData(), 0700) == 0;
    }
    QString path(const QString &folder, const QString &name = {}) const {
        QDir().mkpath(dir.path() + u'/' + folder);
        return dir.path() + u'/' + folder + name;
    }
    QString home() const { return dir.path() + QStringLiteral("/home"); }
    // The suite's stand-ins for the install (everything present) and the build (build, whose
    // output it prints), and the suite's own build folder for the programs.
    bool useOwnBuild(const QByteArray &build) {
        return WriteFile(path(QStringLiteral("scripts/"), QStringLiteral("setup")),
                         "echo 'setup: all packages present'\n") &&
               WriteFile(path(QStringLiteral("scripts/"), QStringLiteral("build")), build) &&
               QFile::link(QStringLiteral(SONVALE_BIN_DIR), path(QStringLiteral("build/"), QStringLiteral("bin")));
    }
    // The session's own runtime folder: the recorder is one instance a session, so without
    // it a recorder of another session (another test) would take this run's for its second.
    QString runtime() const { return dir.path() + QStringLiteral("/runtime"); }
    // Lets another user (nobody) read the tree and write its home folder.
    bool openTo(uid_t uid) const {
        bool ok = ::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0;
        for (const QString &sub : {QStringLiteral("/scripts"), QStringLiteral("/data")})
            ok = ok && ::chmod(QFile::encodeName(dir.path() + sub).constData(), 0755) == 0;
        return ok && ::chown(QFile::encodeName(home()).constData(), uid, gid_t(-1)) == 0 &&
               ::chown(QFile::encodeName(runtime()).constData(), uid, gid_t(-1)) == 0;
    }
};

struct Outcome {
    int status = -1;
    QString out;
};

// bash <script> <args> in the tree, as a user session without a terminal (setsid): HOME in
// the tree, its own runtime folder, no other XDG folders or display of the test's own session.
Outcome RunScript(const Tree &tree, const QStringList &prefix, const QString &script, const QStringList &args,
                  int timeoutMs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : env.keys())
        if (key.startsWith(QStringLiteral("XDG_")) || key.startsWith(QStringLiteral("SUDO_")) ||
            key == QStringLiteral("DISPLAY") || key == QStringLiteral("WAYLAND_DISPLAY") ||
            key == QStringLiteral("QT_QPA_PLATFORM") || key == QStringLiteral("TMPDIR"))
            env.remove(key);
    env.insert(QStringLiteral("HOME"), tree.home());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tree.runtime());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(tree.home());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    QStringList argv = prefix;
    argv << QStringLiteral("setsid") << QStringLiteral("-w") << QStringLiteral("bash")
         << tree.dir.path() + QStringLiteral("/scripts/") + script << args;
    p.start(argv.takeFirst(), argv);
    Outcome r;
    if (!p.waitForStarted(10000)) return r;
    if (!p.waitForFinished(timeoutMs)) {
        // Without a prefix setsid runs bash as the leader of a new session and process group:
        // what the script started in the background goes with it.
        if (prefix.isEmpty()) ::kill(-pid_t(p.processId()), SIGKILL);
        p.kill();
        p.waitForFinished(5000);
    }
    r.out = QString::fromUtf8(p.readAll());
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// The commands that install what is missing, as a user for whom sudo cannot work: not
// installed, not allowed, or asking for a password with no terminal to ask on. Each prints
// the line to run as root and stops before it builds anything; no complaint of sudo's shows.
TEST(ScriptsSetup, AUserWithoutAWorkingSudoIsToldTheLineToRunAsRootAndNothingIsBuilt) {
    QStringList asUser;
    uid_t uid = ::geteuid();
    if (uid == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no user nobody to run as";
        uid = nobody->pw_uid;
        asUser = {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("nobody"),
                  QStringLiteral("--")};
    } else if (QProcess::execute(QStringLiteral("sh"),
                                 {QStringLiteral("-c"), QStringLiteral("sudo -n true 2>/dev/null")}) == 0) {
        GTEST_SKIP() << "sudo works for this user without a password";
    }
    const struct {
        const char *script;
        QStringList args;
    } cases[] = {{"setup", {}}, {"run-recorder", {QStringLiteral("1")}}, {"test", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        Tree tree;
        ASSERT_TRUE(tree.valid);
        // One package of the list that no machine has.
        const QString setup = tree.path(QStringLiteral("scripts/"), QStringLiteral("setup"));
        QByteArray text = ReadFile(setup);
        ASSERT_TRUE(text.contains("PACKAGES=(\n"));
        text.replace("PACKAGES=(\n", "PACKAGES=(\n  sonvale-no-such-package\n");
        ASSERT_TRUE(WriteFile(setup, text));
        // runuser sets nobody's own home (which does not exist); the user's is in the tree.
        QStringList prefix = asUser;
        if (!prefix.isEmpty()) {
            ASSERT_TRUE(tree.openTo(uid));
            prefix << QStringLiteral("env") << QStringLiteral("HOME=") + tree.home();
        }

        const Outcome r = RunScript(tree, prefix, QString::fromLatin1(c.script), c.args, 120000);
        EXPECT_EQ(r.status, 3) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral(
            "\n  apt-get update && apt-get install -y --no-install-recommends sonvale-no-such-package\n")))
            << r.out.toStdString();
        for (const char *word : {"[sudo]", "sudoers", "terminal is required", "password for"})
            EXPECT_FALSE(r.out.contains(QString::fromLatin1(word))) << word << "\n" << r.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(tree.dir.path() + QStringLiteral("/build"))) << r.out.toStdString();
    }
}

// The run command on the demo device for a minute, a second run of the day: its build shows
// the step it reached while it lasts, and its summary counts and names only the songs it
// recorded, not those of the day's earlier run in the same log. The build here is the suite's
// own (a stand-in build script that takes a while); the recorder is the real one.
TEST(ScriptsRunRecorder, ShowsTheBuildStepAndCountsOnlyTheSongsOfItsOwnRun) {
    Tree tree;
    ASSERT_TRUE(tree.valid);
    ASSERT_TRUE(tree.useOwnBuild("echo '[1/2] Building CXX object recorder/ui/sonvale_main.cpp.o'\nsleep 35\n"
                                 "echo '[2/2] Linking CXX executable bin/sonvale'\n"));
    // The day's earlier run left three songs in the log.
    const QString log = tree.home() + QStringLiteral("/.config/Sonvale/log/") +
                        QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
    QByteArray earlier;
    for (int i = 1; i <= 3; ++i)
        earlier += "08:0" + QByteArray::number(i) + ":00\tMP3 \tEarlier Artist - Earlier Song " +
                   QByteArray::number(i) + "\r\n";
    ASSERT_TRUE(WriteFile(log, earlier));

    const Outcome r = RunScript(tree, {}, QStringLiteral("run-recorder"), {QStringLiteral("1")}, 400000);
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("  building: step 1 of 2 (50 %), 0:3"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("  building: done in 0:3"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Earlier"))) << r.out.toStdString();

    // As many songs as the recorder handed to its encoder in this run, numbered from 1.
    const QByteArray now = ReadFile(log);
    ASSERT_TRUE(now.startsWith(earlier));
    const int own = int(
        QString::fromUtf8(now.mid(earlier.size()))
            .count(QRegularExpression(QStringLiteral("^[^\t]*\t(WAV44|WAV48|MP3 |OGG |WMA44|WMA48|TEMP)\t"),
                                      QRegularExpression::MultilineOption)));
    EXPECT_GE(own, 1) << now.toStdString();
    const QRegularExpressionMatch summary =
        QRegularExpression(QStringLiteral("\n(\\d+) song\\(s\\) recorded, \\d+ file\\(s\\) finished"))
            .match(r.out);
    ASSERT_TRUE(summary.hasMatch()) << r.out.toStdString();
    EXPECT_EQ(summary.captured(1).toInt(), own) << r.out.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral(" kept and handed to the encoder: ")), own) << r.out.toStdString();
    if (own > 0) {
        EXPECT_TRUE(r.out.contains(QStringLiteral(" song 1 kept "))) << r.out.toStdString();
    }
}

// A recorder already running in the session takes a new start over (it is asked to come to
// the front) and the new one ends at once: the run command says so and fails, rather than
// reporting a recording of no songs. The running recorder is its stand-in here, a listener on
// the session's recorder socket.
TEST(ScriptsRunRecorder, SaysSoWhenARecorderAlreadyRunsInTheSession) {
    Tree tree;
    ASSERT_TRUE(tree.valid);
    ASSERT_TRUE(tree.useOwnBuild("echo '[1/1] Linking CXX executable bin/sonvale'\n"));
    QLocalServer running;
    running.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(running.listen(tree.runtime() + QStringLiteral("/sonvale.instance")))
        << running.errorString().toStdString();

    const Outcome r = RunScript(tree, {}, QStringLiteral("run-recorder"), {QStringLiteral("1")}, 120000);
    EXPECT_EQ(r.status, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n0 song(s) recorded"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("The recorder ended before it began to record: one is already "
                                              "running in this session (it was brought to the front)")))
        << r.out.toStdString();
    ASSERT_TRUE(running.waitForNewConnection(5000)) << "the running recorder was not asked to come to the front";
    QLocalSocket *asked = running.nextPendingConnection();
    ASSERT_NE(asked, nullptr);
    asked->waitForReadyRead(2000);
    EXPECT_EQ(asked->readAll(), QByteArray("activate\n"));
}

} // namespace
