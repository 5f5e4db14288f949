// A proxy script that runs out of its limit, through the real player as root and as a user:
// taken as failed for the page that was loading, whose other requests go direct at once; the
// next page tries it again.
#include "framework/registry_settings.h"
#include "web-host/tests/program_run_fixture.h"
#include "web-host/tests/web_host_parts.h"

#include <QJsonObject>

using namespace webhosttest;

namespace {

using ProxyScriptLimit = ProgramRun;

} // namespace

TEST_P(ProxyScriptLimit, AScriptThatNeverAnswersFailsOnceForAPageOfTwentyPictures) {
    const QJsonObject html{{QStringLiteral("Content-Type"), QStringLiteral("text/html")}};
    QString pictures;
    QJsonObject routes{
        {QStringLiteral("/b.htm"),
         QJsonObject{{QStringLiteral("body"), QStringLiteral("<html><head><title>B</title></head></html>")},
                     {QStringLiteral("headers"), html}}}};
    for (int i = 0; i < 20; ++i) {
        pictures += QStringLiteral("<img src='p%1.png'>").arg(i);
        routes.insert(QStringLiteral("/p%1.png").arg(i),
                      QJsonObject{{QStringLiteral("body"), QStringLiteral("x")}});
    }
    routes.insert(
        QStringLiteral("/a.htm"),
        QJsonObject{
            {QStringLiteral("body"),
             QStringLiteral("<html><head><title>A</title></head><body>%1</body></html>").arg(pictures)},
            {QStringLiteral("headers"), html}});
    testsupport::HttpTestServer server;
    ASSERT_PART_STARTS(StartHttp(server, routes));
    fw::SaveSettingHKCU(QStringLiteral("Flags"), QStringLiteral("UseProxy"), 1);
    WriteFile(site + QStringLiteral("/loop.pac"),
              QStringLiteral("function FindProxyForURL(url, host) { for (;;) {} }"));
    // Host code waits for each page of browser 1 to be complete.
    const auto visit = [&](const char *page, const char *title) {
        return QStringLiteral(
                   "  objBrowser(1).Navigate \"%1\"\n  n = 0\n"
                   "  Do While (objBrowser(1).Busy Or objBrowser(1).LocationName <> \"%2\") And n < 1200\n"
                   "    Wait 50\n    n = n + 1\n  Loop\n")
            .arg(server.Url(u'/' + QLatin1String(page)).toString(), QLatin1String(title));
    };
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"),
         HostScript(0, QStringLiteral("Sub Main()\n  Dim n\n  SetProxyScript Home & \"loop.pac\"\n") +
                           visit("a.htm", "A") + AppendLine(QStringLiteral("objBrowser(1).LocationName")) +
                           visit("b.htm", "B") + AppendLine(QStringLiteral("objBrowser(1).LocationName")) +
                           QStringLiteral("  Quit\nEnd Sub")));
    const QString log = env.path(QStringLiteral("pellisto.log"));
    {
        auto run = Start(QStringLiteral("pellisto"), {site}, QProcessEnvironment::systemEnvironment(), log);
        ASSERT_TRUE(run->finished(120000));
    }
    EXPECT_EQ(RunLines(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    const QByteArray requests = server.Requests();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(requests.contains(QStringLiteral("\"/p%1.png\"").arg(i).toUtf8())) << i;
    // One stop for each page, the first request of each; the others did not wait for it.
    const QString text = QString::fromUtf8(ReadAll(log));
    EXPECT_EQ(text.count(QStringLiteral("FindProxyForURL gave no answer within 1000 ms")), 2)
        << text.toStdString();
    for (const char *page : {"a.htm", "b.htm"})
        EXPECT_TRUE(text.contains(
            QStringLiteral("so %1 goes direct, and so does every request after it until the next page")
                .arg(server.Url(u'/' + QLatin1String(page)).toString())))
            << page << "\n"
            << text.toStdString();
}

WEBHOST_AS_ROOT_AND_AS_USER(ProxyScriptLimit);
