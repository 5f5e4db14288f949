// Every navigation that fails says so, through the real programs as root and as a user: an
// address no browser loads, sent by host code, by a page or in a frame, and a start location
// that is neither a folder nor an address.
#include "web-host/tests/program_run_fixture.h"

using namespace webhosttest;

namespace {

using FailedNavigation = ProgramRun;

QString Status(int index, const QString &url, const QString &status) {
    return QStringLiteral("\\n\\nIndex: %1\\nURL: %2\\nStatus: %3\n").arg(index).arg(url, status);
}

const QString kUnknown = QStringLiteral("800C000D (Protocol is not recognized.)");
const QString kInvalid = QStringLiteral("800C0002 (URL string is not valid.)");

} // namespace

TEST_P(FailedNavigation, AnAddressNoBrowserLoadsGivesItsMessageWhereverItIsSent) {
    // Host code sends browser 1 there, a link of the page browser 2 (by its name), a frame
    // shows it, and host code sends browser 1 to an address without a scheme.
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"),
         HostScript(0, QStringLiteral("Sub Main()\n  objBrowser(1).Navigate \"foo://bar/baz\"\n"
                                      "  objBrowser(1).Navigate \"www.example.org/x.htm\"\nEnd Sub")),
         QStringLiteral("<iframe name='f' src='foo://frame/x'></iframe>"
                        "<a id='l' href='foo://link/y' target='Browser2'>y</a>"
                        "<script>window.addEventListener('load', function () {"
                        " document.getElementById('l').click(); });</script>"));
    const QString expected[] = {
        Status(1, QStringLiteral("foo://bar/baz"), kUnknown),
        Status(1, QStringLiteral("www.example.org/x.htm"), kInvalid),
        Status(0, QStringLiteral("foo://frame/x"), kUnknown),
        Status(2, QStringLiteral("foo://link/y"), kUnknown),
    };
    auto run = Start(QStringLiteral("pellisto"), {site});
    ASSERT_TRUE(WaitFor([&] { return Messages().count(QStringLiteral("Status: ")) >= 4; }, 60000))
        << Messages().toStdString();
    const QString log = Messages();
    for (const QString &line : expected)
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << log.toStdString();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Pellisto · Navigation Error\t16\t"))) << log.toStdString();
    EXPECT_FALSE(run->finished(0)); // the player stays, laid out for the browsers' error pages
}

TEST_P(FailedNavigation, AStartLocationThatIsNoFolderAndNoAddressGivesTheMessage) {
    WriteFile(site + QStringLiteral("/file.htm"), QStringLiteral("<html><body>file</body></html>"));
    const struct {
        QString line, url;
    } cases[] = {
        {QStringLiteral("www.example.org/player"), QStringLiteral("www.example.org/player/index.htm")},
        {site + QStringLiteral("/file.htm"), site + QStringLiteral("/file.htm/index.htm")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QFile::remove(messages);
        auto run = Start(QStringLiteral("pellisto"), {c.line});
        ASSERT_TRUE(WaitFor([&] { return Messages().contains(QStringLiteral("Status: ")); }, 60000));
        EXPECT_TRUE(Messages().endsWith(Status(0, c.url, kInvalid))) << Messages().toStdString();
        EXPECT_FALSE(run->finished(0));
    }
}

WEBHOST_AS_ROOT_AND_AS_USER(FailedNavigation);
