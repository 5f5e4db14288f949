// Navigation errors come only from what the engine and the window's own look at the address
// tell: a framed page of a loopback server that posts made-up frame errors to the page above
// it raises no message and no reset in either program, as root and as a user, while a frame
// that really fails is still reported.
#include "web-host/tests/program_run_fixture.h"
#include "web-host/tests/web_host_parts.h"

#include <QJsonObject>
#include <QTcpServer>

using namespace webhosttest;

using ForgedFrameError = ProgramsRun;

TEST_P(ForgedFrameError, AFramedPageCannotRaiseANavigationError) {
    const ProgramCase program = std::get<1>(GetParam());
    // A port nothing listens on: the one a listener had a moment ago.
    int closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const QString closed = QStringLiteral("http://127.0.0.1:%1/x.htm").arg(closedPort);
    const QString outside = QUrl::fromLocalFile(env.path(QStringLiteral("home/outside.htm"))).toString();
    testsupport::HttpTestServer server;
    const QJsonObject html{{QStringLiteral("Content-Type"), QStringLiteral("text/html")}};
    // The third party's page: it frames a page that loads, then tells its parent, in every
    // form the frames' reports take, that frames failed: the one that loaded, addresses no
    // frame asked for (a closed port, an unknown scheme, a local file).
    const QString forger = QStringLiteral(
        "<html><body><iframe id='fine' src='/fine.htm'></iframe><script>\n"
        "document.getElementById('fine').onload = function () {\n"
        "  var fine = new URL('/fine.htm', location.href).href;\n"
        "  parent.postMessage({sonvaleFrameError: {name: 'f', code: 'HTTP ERROR 404', url: fine}}, '*');\n"
        "  parent.postMessage({sonvaleFrameError: {name: 'f', code: 'ERR_CONNECTION_REFUSED', url: '%1'}}, '*');\n"
        "  parent.postMessage({sonvaleFrameErrorRelay: ['f', fine, 'HTTP ERROR 500']}, '*');\n"
        "  parent.postMessage({sonvaleFrameErrorRelay: ['f', '%1', 'ERR_CONNECTION_REFUSED']}, '*');\n"
        "  parent.postMessage({sonvaleFrameErrorRelay: ['f', 'gopher://127.0.0.1/made-up', "
        "'ERR_UNKNOWN_URL_SCHEME']}, '*');\n"
        "  parent.postMessage({sonvaleFrameErrorRelay: ['f', '%2', 'ERR_ACCESS_DENIED']}, '*');\n"
        "  fetch('/forged?sent=1', {mode: 'no-cors'});\n"
        "};\n"
        "</script></body></html>")
                               .arg(closed, outside);
    ASSERT_PART_STARTS(StartHttp(
        server, QJsonObject{{QStringLiteral("/forger.htm"),
                             QJsonObject{{QStringLiteral("body"), forger}, {QStringLiteral("headers"), html}}},
                            {QStringLiteral("/fine.htm"),
                             QJsonObject{{QStringLiteral("body"), QStringLiteral("<html><body>fine</body></html>")},
                                         {QStringLiteral("headers"), html}}}}));
    // Once the third party has sent its reports (and the window has looked at the address that
    // loads: the server sees it a second time), the test writes go.txt and the page frames a
    // file of its folder that is not there.
    const QString missing = QUrl::fromLocalFile(site + QStringLiteral("/missing.htm")).toString();
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"), {},
         QStringLiteral("<iframe name='third' src='%1'></iframe><script>\n"
                        "function later() {\n"
                        "  fetch('go.txt').then(function () {\n"
                        "    var f = document.createElement('iframe');\n"
                        "    f.name = 'real';\n"
                        "    f.src = '%2';\n"
                        "    document.body.appendChild(f);\n"
                        "  }, function () { setTimeout(later, 200); });\n"
                        "}\n"
                        "later();\n"
                        "</script>")
             .arg(server.Url(QStringLiteral("/forger.htm")).toString(), missing));
    WriteFile(env.path(QStringLiteral("home/outside.htm")), QStringLiteral("<html><body>outside</body></html>"));
    auto run = Start(QString::fromLatin1(program.name), {site});
    ASSERT_TRUE(WaitFor(
        [&] {
            const QByteArray r = server.Requests();
            return r.contains("sent=1") && r.count("\"/fine.htm\"") >= 2;
        },
        120000))
        << server.Requests().toStdString();
    WriteFile(site + QStringLiteral("/go.txt"), QStringLiteral("go"));
    ASSERT_TRUE(WaitFor([&] { return Messages().contains(QStringLiteral("Status: ")); }, 120000))
        << server.Requests().toStdString();
    if (program.closesOnError) {
        ASSERT_TRUE(WaitFor([&] { return run->finished(0); }, 60000));
    }
    // The one message is the real frame's.
    const QString log = Messages();
    EXPECT_EQ(log.count(QStringLiteral("Status: ")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\\nURL: ") + missing +
                             QStringLiteral("\\nStatus: 800C0006 (Requested object is not found.)\n")))
        << log.toStdString();
}

WEBHOST_BOTH_PROGRAMS_AS_ROOT_AND_AS_USER(ForgedFrameError);
