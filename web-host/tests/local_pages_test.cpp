// A page of frames, pictures and scripts through the real player as root and as a user, from a
// folder as from the web.
#include "web-host/tests/program_run_fixture.h"
#include "web-host/tests/web_host_parts.h"

#include <QJsonObject>
#include <QTcpServer>

using namespace webhosttest;

using LocalPages = ProgramRun;

// The same page of frames, pictures and scripts, once from a folder and once from the web: the
// same requests reach the server and the same frames give the same messages.
TEST_P(LocalPages, AFramesPageLoadsAndFailsFromAFolderAsFromTheWeb) {
    // A port nothing listens on: the one a listener had a moment ago.
    int closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    testsupport::HttpTestServer server;
    const QJsonObject html{{QStringLiteral("Content-Type"), QStringLiteral("text/html")}};
    QJsonObject routes{
        {QStringLiteral("/site/fine.htm"),
         QJsonObject{{QStringLiteral("body"), QStringLiteral("<html><body>fine</body></html>")},
                     {QStringLiteral("headers"), html}}},
        {QStringLiteral("/site/linked.htm"),
         QJsonObject{{QStringLiteral("body"), QStringLiteral("<html><body>linked</body></html>")},
                     {QStringLiteral("headers"), html}}},
        {QStringLiteral("/site/missing.htm"),
         QJsonObject{{QStringLiteral("status"), 404}, {QStringLiteral("body"), QStringLiteral("gone")}}},
        {QStringLiteral("/site/pic.png"), QJsonObject{{QStringLiteral("body"), QStringLiteral("x")}}},
        {QStringLiteral("/site/s.js"), QJsonObject{{QStringLiteral("body"), QStringLiteral("var s = 1;")}}},
    };
    // The server's address is known once it listens; the page is served from a second one.
    ASSERT_PART_STARTS(StartHttp(server, routes));
    const QString web = server.Url(QStringLiteral("/site/")).toString();
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x.htm").arg(closedPort);
    const QString outside = env.path(QStringLiteral("outside"));
    QDir().mkpath(outside);
    WriteFile(outside + QStringLiteral("/local.htm"), QStringLiteral("<html><body>local</body></html>"));
    const QString local = QUrl::fromLocalFile(outside + QStringLiteral("/local.htm")).toString();
    const QString body = QStringLiteral("<iframe name='a' src='%1missing.htm'></iframe>"
                                        "<iframe name='b' src='%2'></iframe>"
                                        "<iframe name='c' src='%3'></iframe>"
                                        "<iframe name='d' src='gopher://127.0.0.1/x'></iframe>"
                                        "<iframe name='e' src='%1fine.htm'></iframe>"
                                        "<img src='%1pic.png'><script src='%1s.js'></script>"
                                        "<a id='lnk' href='%1linked.htm' target='e'>linked</a>"
                                        "<script>window.addEventListener('load', function () {"
                                        " document.getElementById('lnk').click(); });</script>")
                             .arg(web, refused, local);
    const QString page =
        QStringLiteral("<html><head><title>Home</title></head><body>%1</body></html>").arg(body);
    testsupport::HttpTestServer pages;
    ASSERT_PART_STARTS(StartHttp(pages, QJsonObject{{QStringLiteral("/site/index.htm"),
                                                     QJsonObject{{QStringLiteral("body"), page},
                                                                 {QStringLiteral("headers"), html}}}}));
    WriteFile(site + QStringLiteral("/index.htm"), page);

    const struct {
        QString url, status;
    } cases[] = {
        {web + QStringLiteral("missing.htm"), QStringLiteral("404 (Object not found.)")},
        {refused, QStringLiteral("800C0004 (Unable to connect to server.)")},
        {local, QStringLiteral("800C000E (Navigation request has encountered a security issue.)")},
        {QStringLiteral("gopher://127.0.0.1/x"), QStringLiteral("800C000D (Protocol is not recognized.)")},
    };
    for (const QString &home : {site, pages.Url(QStringLiteral("/site/")).toString()}) {
        SCOPED_TRACE(home.toStdString());
        QFile::remove(messages);
        QFile::remove(server.LogFile());
        auto run = Start(QStringLiteral("pellisto"), {home});
        ASSERT_TRUE(WaitFor(
            [&] {
                return Messages().count(QStringLiteral("Status: ")) >= 4 &&
                       server.Requests().contains("/site/linked.htm");
            },
            90000))
            << Messages().toStdString() << server.Requests().toStdString();
        const QString log = Messages();
        EXPECT_EQ(log.count(QStringLiteral("Status: ")), 4) << log.toStdString();
        for (const auto &c : cases)
            EXPECT_TRUE(
                log.contains(QStringLiteral("\\nURL: ") + c.url + QStringLiteral("\\nStatus: ") + c.status))
                << c.url.toStdString() << "\n"
                << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("fine.htm")));
        const QByteArray requests = server.Requests();
        for (const char *path : {"/site/fine.htm", "/site/pic.png", "/site/s.js", "/site/linked.htm"})
            EXPECT_TRUE(requests.contains(QByteArray("\"") + path + '"')) << path << "\n"
                                                                          << requests.toStdString();
    }
}

WEBHOST_AS_ROOT_AND_AS_USER(LocalPages);
