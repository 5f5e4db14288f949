// The real programs on folders of pages: links, forms and window.open aimed at "Browser1",
// host code that waits for another browser, host code in frame documents, frames that fail,
// and a proxy script that never answers.
#include "framework/registry_settings.h"
#include "framework/tests/temp_env.h"
#include "platform/desktop/desktop_bus_reader.h"
#include "platform/shell/folders.h"
#include "tests/support/http_test_server.h"
#include "tests/support/private_bus.h"
#include "web-host/tests/program_run_fixture.h"
#include "web-host/tests/web_host_fixture.h"
#include "web-host/tests/web_host_parts.h"
#include "web-host/tests/web_host_program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

using webhosttest::AppendLine;
using webhosttest::HostScript;
using webhosttest::Program;
using webhosttest::ReadAll;
using webhosttest::WaitFor;
using webhosttest::WriteFile;

namespace {

class PagePrograms : public ::testing::Test {
protected:
    void SetUp() override {
        site = env.path(QStringLiteral("site"));
        QDir().mkpath(site);
        messages = env.path(QStringLiteral("messages.log"));
        env.setVariable("SONVALE_MESSAGE_LOG", QFile::encodeName(messages));
        shell::SetVersionInfo(shell::BuildVersionInfo(QStringLiteral("Pellisto")));
    }
    QString DataFile(const QString &name) const { return env.path(QStringLiteral("data/Pellisto/")) + name; }
    QStringList RunLines() const {
        QStringList lines =
            QString::fromUtf8(ReadAll(DataFile(QStringLiteral("run.txt")))).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    // name may end in a query ("form.htm?q=1").
    QString SiteUrl(const QString &name) const {
        const qsizetype q = name.indexOf(u'?');
        return QUrl::fromLocalFile(site + u'/' + name.left(q)).toString() + (q < 0 ? QString() : name.mid(q));
    }
    void Page(const QString &name, const QString &title, const QString &head, const QString &body = {}) {
        WriteFile(site + u'/' + name,
                  QStringLiteral("<html><head><title>%1</title>%2</head><body>%3</body></html>")
                      .arg(title, head, body));
    }

    fwtest::TempEnv env;
    QString site, messages;
};

// The published document of browser index (path "1.<index+1>") once cond holds for it.
std::optional<desktop::PublishedDocument>
DocumentWhen(desktop::DesktopBusReader &reader, const QString &peer, int index,
             const std::function<bool(const desktop::PublishedDocument &)> &cond, int ms = 20000) {
    std::optional<desktop::PublishedDocument> doc;
    WaitFor(
        [&] {
            doc = reader.document(peer, QStringLiteral("1.%1").arg(index + 1));
            return doc && cond(*doc);
        },
        ms);
    return doc && cond(*doc) ? doc : std::nullopt;
}

} // namespace

TEST_F(PagePrograms, LinksFormsAndWindowOpenAimedAtBrowser1LoadThereOnlyFromHomePages) {
    testsupport::PrivateBus bus;
    ASSERT_PART_STARTS(webhosttest::StartBus(bus));
    testsupport::HttpTestServer foreign;
    ASSERT_PART_STARTS(webhosttest::StartHttp(
        foreign,
        QJsonObject{
            {QStringLiteral("/station.htm"),
             QJsonObject{{QStringLiteral("body"),
                          QStringLiteral("<html><head><title>Station</title></head><body>"
                                         "<a id='lnk' href='/x.htm' target='Browser1'>x</a>"
                                         "<a id='self' href='/z.htm' target='Browser2'>z</a>"
                                         "<button id='opener' onclick=\"window.open('/y.htm', 'Browser1')\">y"
                                         "</button></body></html>")},
                         {QStringLiteral("headers"),
                          QJsonObject{{QStringLiteral("Content-Type"), QStringLiteral("text/html")}}}}},
            {QStringLiteral("/x.htm"), QJsonObject{{QStringLiteral("body"), QStringLiteral("x")}}},
            {QStringLiteral("/y.htm"), QJsonObject{{QStringLiteral("body"), QStringLiteral("y")}}},
            {QStringLiteral("/z.htm"), QJsonObject{{QStringLiteral("body"), QStringLiteral("z")}}}}));

    Page(
        QStringLiteral("index.htm"), QStringLiteral("Home"),
        HostScript(0, QStringLiteral("Sub Main()\n  objBrowser(2).Navigate \"%1\"\nEnd Sub")
                          .arg(foreign.Url(QStringLiteral("/station.htm")).toString())),
        QStringLiteral("<a id='lnk' href='a.htm' target='Browser1'><span id='inner'>a</span></a>"
                       "<form id='frm' action='form.htm' target='Browser1'><input name='q' value='v w'>"
                       "<button id='send' type='submit'>go</button></form>"
                       "<form id='frm2' action='c.htm' target='Browser1'><input name='r' value='1'></form>"
                       "<button id='opener' onclick=\"window.open('b.htm', 'Browser1')\">b</button>"
                       "<button id='scripted' onclick=\"document.getElementById('frm2').submit()\">c</button>"
                       "<a id='other' href='d.htm' target='elsewhere'>d</a>"));
    for (const char *name : {"a", "b", "c", "d", "form"})
        Page(QString::fromLatin1(name) + QStringLiteral(".htm"), QString::fromLatin1(name).toUpper(), {});

    Program run(QStringLiteral("pellisto"), {site}, bus.environment());
    desktop::DesktopBusReader reader(bus.connect(QStringLiteral("reader")));
    const QString peer = QStringLiteral("org.sonvale.Desktop1.pellisto_%1").arg(run.pid());
    ASSERT_TRUE(WaitFor([&] { return reader.peers().contains(peer); }, 30000));
    ASSERT_TRUE(
        DocumentWhen(reader, peer, 0, [](const auto &d) { return d.title == QStringLiteral("Home"); }));
    ASSERT_TRUE(
        DocumentWhen(reader, peer, 2, [](const auto &d) { return d.title == QStringLiteral("Station"); }));

    struct Step {
        const char *element, *page;
    } steps[] = {
        {"inner", "a.htm"},         // a click inside a link
        {"send", "form.htm?q=v+w"}, // a form's submit button
        {"opener", "b.htm"},        // window.open from page script
        {"scripted", "c.htm?r=1"},  // form.submit() from page script
    };
    for (const Step &s : steps) {
        ASSERT_TRUE(reader.click(peer, QStringLiteral("1.1"), QString(), QString::fromLatin1(s.element)));
        const QString expected = SiteUrl(QString::fromLatin1(s.page));
        const auto doc = DocumentWhen(reader, peer, 1, [&](const auto &d) { return d.url == expected; });
        EXPECT_TRUE(doc) << s.element;
    }
    // Browser 0 stayed where it was.
    const auto home = reader.document(peer, QStringLiteral("1.1"));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->url, SiteUrl(QStringLiteral("index.htm")));

    // Another target keeps its usual meaning (a new window, which these hosts do not open), and
    // a page from outside the start location reaches no browser by its name.
    ASSERT_TRUE(reader.click(peer, QStringLiteral("1.1"), QString(), QStringLiteral("other")));
    ASSERT_TRUE(reader.click(peer, QStringLiteral("1.3"), QString(), QStringLiteral("lnk")));
    ASSERT_TRUE(reader.click(peer, QStringLiteral("1.3"), QString(), QStringLiteral("opener")));
    QTest::qWait(2000);
    const auto one = reader.document(peer, QStringLiteral("1.2"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->url, SiteUrl(QStringLiteral("c.htm?r=1")));
    EXPECT_FALSE(foreign.Requests().contains("/x.htm"));
    EXPECT_FALSE(foreign.Requests().contains("/y.htm"));
    const auto station = reader.document(peer, QStringLiteral("1.3"));
    ASSERT_TRUE(station);
    EXPECT_EQ(station->title, QStringLiteral("Station"));
    // A page's own browser name keeps working for any page: the engine finds that window.
    ASSERT_TRUE(reader.click(peer, QStringLiteral("1.3"), QString(), QStringLiteral("self")));
    const QString z = foreign.Url(QStringLiteral("/z.htm")).toString();
    EXPECT_TRUE(DocumentWhen(reader, peer, 2, [&](const auto &d) { return d.url == z; }));
}

TEST_F(PagePrograms, MainThatWaitsSeesAnotherBrowsersPageCompleteWithItsHostCode) {
    // Browser 0's Main waits inside the completion of its own page; meanwhile browser 1 loads
    // and completes and its own host code runs.
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"),
         HostScript(0, QStringLiteral("Sub Main()\n  Dim n\n  objBrowser(1).Navigate Home & \"one.htm\"\n"
                                      "  Do While mlFormState <> 77 And n < 400\n    Wait 50\n    n = n + 1\n"
                                      "  Loop\n") +
                           AppendLine(QStringLiteral("\"main saw \" & objBrowser(1).LocationName & \" \" & "
                                                     "Mid(objBrowser(1).LocationURL, Len(Home) + 1)")) +
                           QStringLiteral("  Quit\nEnd Sub")));
    Page(QStringLiteral("one.htm"), QStringLiteral("One"),
         HostScript(1, QStringLiteral("Sub Main()\n") + AppendLine(QStringLiteral("\"one complete\"")) +
                           QStringLiteral("  mlFormState = 77\nEnd Sub")));
    Program run(QStringLiteral("pellisto"), {site}, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(run.finished(60000));
    EXPECT_EQ(RunLines(),
              (QStringList{QStringLiteral("one complete"), QStringLiteral("main saw One one.htm")}));
}

TEST_F(PagePrograms, WhileOneMainWaitsTheOtherBrowsersLoadAndRunTheirMainOnce) {
    // Browser 0's Main waits, in waits of three seconds each, until the three other pages have
    // run their Main: host code sends browser 1 to a page, page script sends a form to
    // browser 2 and, once browser 1's page has run its Main, clicks a link aimed at browser 1. Each of
    // these pages completes and its Main runs inside the wait, once. (A wait that let one step
    // through at a time would not get three pages loaded in twenty of them.)
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"),
         HostScript(0,
                    QStringLiteral("Sub Main()\n  Dim n\n  objBrowser(1).Navigate Home & \"one.htm\"\n") +
                        AppendLine(QStringLiteral("\"wait starts\"")) +
                        QStringLiteral(
                            "  Do While mlFormState < 3 And n < 20\n    Wait 3000\n    n = n + 1\n  Loop\n") +
                        AppendLine(QStringLiteral("\"wait ends\"")) + QStringLiteral("  Quit\nEnd Sub")),
         QStringLiteral(
             "<form id='frm' action='two.htm' target='Browser2'><input name='q' value='1'></form>"
             "<a id='lnk' href='three.htm' target='Browser1'>three</a>"
             "<script>setTimeout(function () { document.getElementById('frm').submit(); }, 300);"
             "window.addEventListener('resize', function () {"
             " if (window.innerWidth === 517) document.getElementById('lnk').click(); });</script>"));
    const auto line = [](const char *text, const QString &more = {}) {
        return AppendLine(QStringLiteral("\"%1\"").arg(QString::fromLatin1(text)) + more) +
               QStringLiteral("  mlFormState = mlFormState + 1\n");
    };
    // one.htm's Main tells browser 0's page that it ran: the window takes a width of its own.
    Page(QStringLiteral("one.htm"), QStringLiteral("One"),
         HostScript(1, QStringLiteral("Sub Main()\n") + line("one") +
                           QStringLiteral("  Size 517, 300\nEnd Sub")));
    Page(QStringLiteral("two.htm"), QStringLiteral("Two"),
         HostScript(2, QStringLiteral("Sub Main()\n") +
                           line("two ", QStringLiteral(" & Mid(objBrowser(2).LocationURL, Len(Home) + 1)")) +
                           QStringLiteral("End Sub")));
    Page(QStringLiteral("three.htm"), QStringLiteral("Three"),
         HostScript(1, QStringLiteral("Sub Main()\n") + line("three") + QStringLiteral("End Sub")));
    Program run(QStringLiteral("pellisto"), {site}, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(run.finished(90000));
    const QStringList lines = RunLines();
    ASSERT_EQ(lines.size(), 5) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("wait starts"));
    EXPECT_EQ(lines.last(), QStringLiteral("wait ends"));
    QStringList inside = lines.mid(1, 3);
    EXPECT_LT(inside.indexOf(QStringLiteral("one")), inside.indexOf(QStringLiteral("three")));
    inside.sort();
    EXPECT_EQ(inside, (QStringList{QStringLiteral("one"), QStringLiteral("three"),
                                   QStringLiteral("two two.htm?q=1")}));
}

TEST_F(PagePrograms, HostCodeRunsForEachFrameDocumentOfTheStartLocation) {
    testsupport::PrivateBus bus;
    ASSERT_PART_STARTS(webhosttest::StartBus(bus));
    // A frame from outside the start location (a page from the web) carries code of its own.
    testsupport::HttpTestServer web;
    ASSERT_PART_STARTS(webhosttest::StartHttp(
        web,
        QJsonObject{{QStringLiteral("/foreign.htm"),
                     QJsonObject{{QStringLiteral("body"),
                                  QStringLiteral("<html><body>") +
                                      HostScript(0, QStringLiteral("Sub Main()\n") +
                                                        AppendLine(QStringLiteral("\"foreign\"")) +
                                                        QStringLiteral("End Sub")) +
                                      QStringLiteral("</body></html>")},
                                 {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"),
                                                                          QStringLiteral("text/html")}}}}}}));
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"), {},
         QStringLiteral("<iframe name='info' src='frame.htm'></iframe><iframe src='%1'></iframe>")
             .arg(web.Url(QStringLiteral("/foreign.htm")).toString()));
    Page(QStringLiteral("frame.htm"), QStringLiteral("Frame"),
         HostScript(0, QStringLiteral("Sub Main()\n") + AppendLine(QStringLiteral("\"frame \" & App.Title")) +
                           QStringLiteral("End Sub")),
         QStringLiteral("<a id='next' href='second.htm'>next</a>"));
    Page(QStringLiteral("second.htm"), QStringLiteral("Second"),
         HostScript(0, QStringLiteral("Sub Main()\n") + AppendLine(QStringLiteral("\"second\"")) +
                           QStringLiteral("End Sub")),
         QStringLiteral("<iframe name='inner' src='inner.htm'></iframe>"));
    Page(QStringLiteral("inner.htm"), QStringLiteral("Inner"), {},
         QStringLiteral("<a id='deep' href='deep.htm'>deep</a>"));
    Page(QStringLiteral("deep.htm"), QStringLiteral("Deep"),
         HostScript(0, QStringLiteral("Sub Main()\n") + AppendLine(QStringLiteral("\"deep\"")) +
                           QStringLiteral("End Sub")));

    Program run(QStringLiteral("pellisto"), {site}, bus.environment());
    // The frame's completion runs its code, and the page's completion after it runs the
    // browser's code again (the top document brings none of its own).
    ASSERT_TRUE(WaitFor([&] { return RunLines().size() >= 2; }, 30000));
    QTest::qWait(500);
    EXPECT_EQ(RunLines(), (QStringList{QStringLiteral("frame Pellisto"), QStringLiteral("frame Pellisto")}));

    // A frame that loads a new document later runs that document's code (with its own frame,
    // which has none, before it), also a frame further down.
    desktop::DesktopBusReader reader(bus.connect(QStringLiteral("reader")));
    const QString peer = QStringLiteral("org.sonvale.Desktop1.pellisto_%1").arg(run.pid());
    ASSERT_TRUE(WaitFor([&] { return reader.peers().contains(peer); }, 30000));
    ASSERT_TRUE(reader.click(peer, QStringLiteral("1.1"), QStringLiteral("0"), QStringLiteral("next")));
    ASSERT_TRUE(WaitFor([&] { return RunLines().size() >= 4; }, 20000));
    QTest::qWait(500);
    EXPECT_EQ(RunLines(), (QStringList{QStringLiteral("frame Pellisto"), QStringLiteral("frame Pellisto"),
                                       QStringLiteral("frame Pellisto"), QStringLiteral("second")}));
    ASSERT_TRUE(reader.click(peer, QStringLiteral("1.1"), QStringLiteral("0,0"), QStringLiteral("deep")));
    ASSERT_TRUE(WaitFor([&] { return RunLines().size() >= 5; }, 20000));
    QTest::qWait(500);
    EXPECT_EQ(RunLines().mid(4), QStringList{QStringLiteral("deep")});
}

TEST_F(PagePrograms, APageWithOneSlowFrameOverHttpRunsMainOncePerDocument) {
    // The frame's completion runs the frame's code, the page's completion after it the page's.
    const QJsonObject html{{QStringLiteral("Content-Type"), QStringLiteral("text/html")}};
    const auto page = [&](const QString &title, const QString &code, const QString &body) {
        return QStringLiteral("<html><head><title>%1</title>%2</head><body>%3</body></html>")
            .arg(title,
                 HostScript(0, QStringLiteral("Sub Main()\n") + AppendLine(code) + QStringLiteral("End Sub")),
                 body);
    };
    testsupport::HttpTestServer server;
    ASSERT_PART_STARTS(webhosttest::StartHttp(
        server, QJsonObject{{QStringLiteral("/site/index.htm"),
                             QJsonObject{{QStringLiteral("body"),
                                          page(QStringLiteral("Home"), QStringLiteral("\"top\""),
                                               QStringLiteral("<iframe src='frame.htm'></iframe>"))},
                                         {QStringLiteral("headers"), html}}},
                            {QStringLiteral("/site/frame.htm"),
                             QJsonObject{{QStringLiteral("body"),
                                          page(QStringLiteral("Frame"), QStringLiteral("\"frame\""), {})},
                                         {QStringLiteral("headers"), html},
                                         {QStringLiteral("delay"), 0.5}}}}));
    Program run(QStringLiteral("pellisto"), {server.Url(QStringLiteral("/site/")).toString()},
                QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(WaitFor([&] { return RunLines().size() >= 2; }, 30000));
    QTest::qWait(2000);
    EXPECT_EQ(RunLines(), (QStringList{QStringLiteral("frame"), QStringLiteral("top")}));
}

TEST_F(PagePrograms, AFrameThatCannotBeLoadedGivesTheNavigationMessage) {
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"), {},
         QStringLiteral("<iframe name='info' src='missing.htm'></iframe>"));
    const QString expected = QStringLiteral("\\n\\nIndex: 0\\nURL: ") +
                             SiteUrl(QStringLiteral("missing.htm")) +
                             QStringLiteral("\\nStatus: 800C0006 (Requested object is not found.)\n");
    {
        Program run(QStringLiteral("pellisto"), {site}, QProcessEnvironment::systemEnvironment());
        ASSERT_TRUE(WaitFor([&] { return ReadAll(messages).contains("Status: "); }, 60000));
        QTest::qWait(1500);
        EXPECT_FALSE(run.finished(0));
    }
    QString log = QString::fromUtf8(ReadAll(messages));
    EXPECT_TRUE(log.startsWith(QStringLiteral("Pellisto · Navigation Error\t16\t"))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(expected)) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Status: ")), 1);

    // The information window shows the same and closes.
    QFile::remove(messages);
    Program info(QStringLiteral("quibbet"), {site}, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(info.finished(60000));
    log = QString::fromUtf8(ReadAll(messages));
    EXPECT_TRUE(log.startsWith(QStringLiteral("Quibbet · Navigation Error\t16\t"))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(expected)) << log.toStdString();
}

TEST_F(PagePrograms, EveryFailingFrameOfAPageFromTheWebGivesItsMessage) {
    // A port nothing listens on: the one a listener had a moment ago.
    int closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x.htm").arg(closedPort);
    const QString local = QUrl::fromLocalFile(site + QStringLiteral("/local.htm")).toString();
    Page(QStringLiteral("local.htm"), QStringLiteral("Local"), {});
    const QString frames = QStringLiteral("<iframe name='a' src='missing.htm'></iframe>"
                                          "<iframe name='b' src='%1'></iframe>"
                                          "<iframe name='c' src='%2'></iframe>"
                                          "<iframe name='d' src='gopher://127.0.0.1/x'></iframe>"
                                          "<iframe name='e' src='fine.htm'></iframe>")
                               .arg(refused, local);
    const QJsonObject html{{QStringLiteral("Content-Type"), QStringLiteral("text/html")}};
    testsupport::HttpTestServer server;
    ASSERT_PART_STARTS(webhosttest::StartHttp(
        server,
        QJsonObject{
            {QStringLiteral("/site/index.htm"),
             QJsonObject{
                 {QStringLiteral("body"),
                  QStringLiteral("<html><head><title>Home</title></head><body>%1</body></html>").arg(frames)},
                 {QStringLiteral("headers"), html}}},
            {QStringLiteral("/site/fine.htm"),
             QJsonObject{{QStringLiteral("body"), QStringLiteral("<html><body>fine</body></html>")},
                         {QStringLiteral("headers"), html}}},
            {QStringLiteral("/site/missing.htm"),
             QJsonObject{{QStringLiteral("status"), 404},
                         {QStringLiteral("body"), QStringLiteral("gone")}}}}));
    const QString home = server.Url(QStringLiteral("/site/")).toString();
    const struct {
        QString url, status;
    } cases[] = {
        {home + QStringLiteral("missing.htm"), QStringLiteral("404 (Object not found.)")},
        {refused, QStringLiteral("800C0004 (Unable to connect to server.)")},
        {local, QStringLiteral("800C000E (Navigation request has encountered a security issue.)")},
        {QStringLiteral("gopher://127.0.0.1/x"), QStringLiteral("800C000D (Protocol is not recognized.)")},
    };
    Program run(QStringLiteral("pellisto"), {home}, QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(WaitFor([&] { return ReadAll(messages).count("Status: ") >= 4; }, 60000));
    QTest::qWait(1500);
    const QString log = QString::fromUtf8(ReadAll(messages));
    EXPECT_EQ(log.count(QStringLiteral("Status: ")), 4) << log.toStdString();
    for (const auto &c : cases)
        EXPECT_TRUE(
            log.contains(QStringLiteral("\\nURL: ") + c.url + QStringLiteral("\\nStatus: ") + c.status))
            << c.url.toStdString() << "\n"
            << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("fine.htm")));
}

TEST_F(PagePrograms, AProxyScriptThatNeverAnswersIsStoppedAndThePageComesDirect) {
    testsupport::HttpTestServer server;
    ASSERT_PART_STARTS(webhosttest::StartHttp(
        server,
        QJsonObject{{QStringLiteral("/a.htm"),
                     QJsonObject{{QStringLiteral("body"),
                                  QStringLiteral("<html><head><title>A</title></head></html>")},
                                 {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"),
                                                                          QStringLiteral("text/html")}}}}}}));
    fw::SaveSettingHKCU(QStringLiteral("Flags"), QStringLiteral("UseProxy"), 1);
    WriteFile(site + QStringLiteral("/loop.pac"),
              QStringLiteral("function FindProxyForURL(url, host) { for (;;) {} }"));
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"),
         HostScript(0,
                    QStringLiteral("Sub Main()\n  Dim n\n  SetProxyScript Home & \"loop.pac\"\n"
                                   "  objBrowser(1).Navigate \"%1\"\n"
                                   "  Do While (objBrowser(1).Busy Or objBrowser(1).LocationName <> \"A\") "
                                   "And n < 600\n    Wait 50\n    n = n + 1\n  Loop\n")
                            .arg(server.Url(QStringLiteral("/a.htm")).toString()) +
                        AppendLine(QStringLiteral("ProxyScriptActive & \" \" & objBrowser(1).LocationName")) +
                        QStringLiteral("  Quit\nEnd Sub")));
    const QString log = env.path(QStringLiteral("pellisto.log"));
    {
        Program run(QStringLiteral("pellisto"), {site}, QProcessEnvironment::systemEnvironment(), log);
        ASSERT_TRUE(run.finished(60000));
    }
    EXPECT_EQ(RunLines(), QStringList{QStringLiteral("True A")});
    EXPECT_TRUE(server.Requests().contains("/a.htm"));
    const QString text = QString::fromUtf8(ReadAll(log));
    EXPECT_TRUE(text.contains(QStringLiteral("FindProxyForURL gave no answer within 1000 ms, so ") +
                              server.Url(QStringLiteral("/a.htm")).toString() +
                              QStringLiteral(" goes direct")))
        << text.toStdString();
}

TEST_F(PagePrograms, InformationWindowPagesReachBrowser1ByName) {
    testsupport::PrivateBus bus;
    ASSERT_PART_STARTS(webhosttest::StartBus(bus));
    Page(QStringLiteral("index.htm"), QStringLiteral("Info"), {},
         QStringLiteral("<a id='lnk' href='a.htm' target='Browser1'>a</a>"));
    Page(QStringLiteral("a.htm"), QStringLiteral("A"), {});
    Program run(QStringLiteral("quibbet"), {site}, bus.environment());
    desktop::DesktopBusReader reader(bus.connect(QStringLiteral("reader")));
    const QString peer = QStringLiteral("org.sonvale.Desktop1.quibbet_%1").arg(run.pid());
    ASSERT_TRUE(WaitFor([&] { return reader.peers().contains(peer); }, 30000));
    ASSERT_TRUE(
        DocumentWhen(reader, peer, 0, [](const auto &d) { return d.title == QStringLiteral("Info"); }));
    ASSERT_TRUE(reader.click(peer, QStringLiteral("1.1"), QString(), QStringLiteral("lnk")));
    const QString expected = SiteUrl(QStringLiteral("a.htm"));
    EXPECT_TRUE(DocumentWhen(reader, peer, 1, [&](const auto &d) { return d.url == expected; }));
}
