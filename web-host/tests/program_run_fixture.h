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
#include <ostream>
#include <tuple>

namespace webhosttest {

// One of the two programs, and whether a navigation error ends it.
struct ProgramCase {
    const char *name;
    bool closesOnError;
};
inline void PrintTo(const ProgramCase &p, std::ostream *os) {
    *os << p.name;
}
using ProgramAndUser = std::tuple<RunAs, ProgramCase>;
inline RunAs RunAsOf(const RunAs &as) {
    return as;
}
inline RunAs RunAsOf(const ProgramAndUser &p) {
    return std::get<0>(p);
}

template <typename Param> class ProgramRunOf : public ::testing::TestWithParam<Param> {
protected:
    RunAs As() const { return RunAsOf(this->GetParam()); }
    void SetUp() override {
        const QString why = CannotRunAs(As());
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
        return std::make_unique<Program>(name, args, e, errorFile, As(), Tree());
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

// Runs of one program as root and as a user; of each program as root and as a user.
using ProgramRun = ProgramRunOf<RunAs>;
using ProgramsRun = ProgramRunOf<ProgramAndUser>;
inline const ProgramCase kPellisto{"pellisto", false}, kQuibbet{"quibbet", true};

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

#define WEBHOST_BOTH_PROGRAMS_AS_ROOT_AND_AS_USER(suite)                                                     \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        ProgramsAsRootAndAsUser, suite,                                                                      \
        ::testing::Combine(::testing::Values(::webhosttest::kAsRoot, ::webhosttest::kAsUser),                \
                           ::testing::Values(::webhosttest::kPellisto, ::webhosttest::kQuibbet)),            \
        [](const auto &p) { return std::string(std::get<1>(p.param).name) + "_" + std::get<0>(p.param).who; })
