#include "platform/process/command_template.h"
#include "platform/process/process.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const proc::TemplateFills kFills{{1, {1, {}}}, {2, {2, {}}}, {5, {0, QStringLiteral("-V 2")}}};

struct Case {
    const char *name;
    QString templ;
    QStringList lines;
};

TEST(CommandTemplate, TurnsPlaceholdersIntoQuotedParameterReferences) {
    const Case cases[] = {
        {"bare", QStringLiteral("cp %1 %2\\r\\n"), {QStringLiteral("cp \"${1}\" \"${2}\"")}},
        {"in double quotes",
         QStringLiteral("cp \"%1.wav\" \"%2.wav\"\\r\\n"),
         {QStringLiteral("cp \"${1}.wav\" \"${2}.wav\"")}},
        {"in single quotes", QStringLiteral("echo '%1 x'\\r\\n"), {QStringLiteral("echo ''\"${1}\"' x'")}},
        {"after an option",
         QStringLiteral("ffmpeg -metadata title=\"%2\"\\r\\n"),
         {QStringLiteral("ffmpeg -metadata title=\"${2}\"")}},
        {"escaped quote", QStringLiteral("echo \\\"%1\\r\\n"), {QStringLiteral("echo \\\"\"${1}\"")}},
        {"trusted text", QStringLiteral("lame %5 \"%1\"\\r\\n"), {QStringLiteral("lame -V 2 \"${1}\"")}},
        {"unfilled stays", QStringLiteral("echo %3 %9 100%\\r\\n"), {QStringLiteral("echo %3 %9 100%")}},
        {"%10 is %1 and 0", QStringLiteral("echo %10\\r\\n"), {QStringLiteral("echo \"${1}\"0")}},
        {"separators in any case",
         QStringLiteral("a\\R\\nb\\r\\Nc"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"blank commands dropped", QStringLiteral("\\r\\n  \\r\\na\\r\\n"), {QStringLiteral("a")}},
        {"open quote closed",
         QStringLiteral("echo \"%1\\r\\nb"),
         {QStringLiteral("echo \"${1}\""), QStringLiteral("b")}},
        {"backslash before separator", QStringLiteral("a\\\\r\\n"), {QStringLiteral("a\\")}},
    };
    for (const Case &c : cases) EXPECT_EQ(proc::ScriptCommands(c.templ, kFills), c.lines) << c.name;
}

TEST(CommandTemplate, ValuesReachTheProgramAsOneArgumentEach) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    // Every quoting context of a template; each printed argument is bracketed.
    const QString templ = QStringLiteral("printf '[%s]\\n' %1 \"%1\" '%1' x=\"%1\"y >>\"%2\"\\r\\n");
    const QString hostile[] = {QStringLiteral("a \"b\" 'c'"),
                               QStringLiteral("$(id) `id` ${HOME}"),
                               QStringLiteral("; & | > x"),
                               QStringLiteral("%1 %7 \\r\\n"),
                               QStringLiteral("-n"),
                               QStringLiteral("Ärger über €"),
                               QStringLiteral("*")};
    const QStringList lines = proc::ScriptCommands(templ, {{1, {1, {}}}, {2, {2, {}}}});
    ASSERT_EQ(lines.size(), 1);
    QString expected;
    for (const QString &v : hostile) {
        const proc::JobId id = proc::StartShellScript(lines.join(QLatin1Char('\n')), {v, out});
        ASSERT_TRUE(proc::WaitFor(id, 10000));
        EXPECT_EQ(proc::Status(id).exitCode, 0);
        for (const QString &shown : {v, v, v, QStringLiteral("x=") + v + QStringLiteral("y")})
            expected += QLatin1Char('[') + shown + QStringLiteral("]\n");
    }
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), expected.toStdString());
}

} // namespace
