#pragma once
// Runs of the real programs on a folder of pages, once as root and once as a user: a
// temporary HOME tree, the message boxes logged, the data folder's run.txt that host code
// writes.
#include "framework/tests/temp_env.h"
#include "platform/shell/folders.h"
#include "web-host/tests/web_host_fixture.h"
#include "web-host/tests/web_host_program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <memory>

namespace webhosttest {

class ProgramRun : public ::testing::TestWithParam<RunAs> {
protected:
    void SetUp() override {
        const QString why = CannotRunAs(GetParam());
        if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
        site = env.path(QStringLiteral("site"));
        QDir().mkpath(site);
        messages = env.path(QStringLiteral("messages.log"));
        env.setVariable("SONVALE_MESSAGE_LOG", QFile::encodeName(messages));
        // The player's settings key for what the test stores.
        shell::SetVersionInfo(shell::BuildVersionInfo(QStringLiteral("Pellisto")));
    }
    // Starts the program as this run's user.
    std::unique_ptr<Program> Start(const QString &name, const QStringList &args,
                                   const QProcessEnvironment &e = QProcessEnvironment::systemEnvironment(),
                                   const QString &errorFile = {}) {
        return std::make_unique<Program>(name, args, e, errorFile, GetParam(), Tree());
    }
    QString Tree() const {
        QString t = env.path(QString());
        t.chop(1);
        return t;
    }
    QString DataFile(const QString &name, const QString &program = QStringLiteral("Pellisto")) const {
        return env.path(QStringLiteral("data/%1/").arg(program)) + name;
    }
    QStringList RunLines(const QString &program = QStringLiteral("Pellisto")) const {
        QStringList lines = QString::fromUtf8(ReadAll(DataFile(QStringLiteral("run.txt"), program)))
                                .split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    QString Messages() const { return QString::fromUtf8(ReadAll(messages)); }
    QString SiteUrl(const QString &name) const { return QUrl::fromLocalFile(site + u'/' + name).toString(); }
    void Page(const QString &name, const QString &title, const QString &head, const QString &body = {}) {
        WriteFile(site + u'/' + name,
                  QStringLiteral("<html><head><title>%1</title>%2</head><body>%3</body></html>")
                      .arg(title, head, body));
    }

    fwtest::TempEnv env;
    QString site, messages;
};

// Host code that appends one line to run.txt in the data folder.
inline QString AppendLine(const QString &expression) {
    return QStringLiteral(
               "  Dim f\n  Set f = FileIO()\n  If Not f.OpenFile(\"run.txt\", 8) Then f.CreateFile "
               "\"run.txt\"\n  f.WriteLine %1\n  f.CloseFile\n")
        .arg(expression);
}

inline QString HostScript(int index, const QString &code) {
    return QStringLiteral("<script name=\"browser\" index=\"%1\" language=\"VBScript\">\n%2\n</script>")
        .arg(index)
        .arg(code);
}

} // namespace webhosttest

#define WEBHOST_AS_ROOT_AND_AS_USER(suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(AsRootAndAsUser, suite,                                                         \
                             ::testing::Values(::webhosttest::kAsRoot, ::webhosttest::kAsUser),              \
                             [](const auto &p) { return std::string(p.param.who); })
