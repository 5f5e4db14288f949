// End to end: the script-run tool on fixture scripts.
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace {

struct Result {
    int exitCode = -1;
    QString out, err;
};

Result runTool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(SONVALE_BIN_DIR "/script-run"), args);
    Result r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString fixture(const char *name) {
    return QStringLiteral(SONVALE_TEST_DATA_DIR "/tests/fixtures/") + QLatin1String(name);
}

} // namespace

TEST(ScriptRunTool, RunsMainAndPrintsEchoLines) {
    const Result r = runTool({fixture("station_page.vbs")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "0: Band / Track One\n1: (no song)\n2: Solo / Tune\näöü € ok 1,234.5\n");
}

TEST(ScriptRunTool, RuntimeErrorExitsWithTheErrorState) {
    const Result r = runTool({fixture("runtime_error.vbs")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.toStdString(), "before\n");
    EXPECT_TRUE(r.err.contains(QStringLiteral("Division by zero (11)"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("line 4, column 5:     d = 10 / 0"))) << r.err.toStdString();
}

TEST(ScriptRunTool, EndlessLoopStopsAtTheBudget) {
    const Result steps =
        runTool({QStringLiteral("--steps"), QStringLiteral("100000"), fixture("endless.vbs")});
    EXPECT_EQ(steps.exitCode, 1);
    EXPECT_TRUE(steps.err.contains(QStringLiteral("Script timed out"))) << steps.err.toStdString();
    const Result time = runTool({QStringLiteral("--timeout"), QStringLiteral("200"), fixture("endless.vbs")});
    EXPECT_EQ(time.exitCode, 1);
    EXPECT_TRUE(time.err.contains(QStringLiteral("Script timed out"))) << time.err.toStdString();
}

TEST(ScriptRunTool, MissingFileOrUsage) {
    EXPECT_EQ(runTool({fixture("no_such_file.vbs")}).exitCode, 1);
    EXPECT_EQ(runTool({}).exitCode, 2);
}
