// What the pages of a local start location reach, through the real player as root and as a
// user: the files of their own folder and the web, and nothing else of the user's files.
#include "web-host/tests/program_run_fixture.h"
#include "web-host/tests/web_host_parts.h"

#include <QJsonObject>
#include <QTcpServer>

using namespace webhosttest;

namespace {

using LocalPages = ProgramRun;

// A 1 x 1 picture.
QByteArray Png() {
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQ"
        "AAAABJRU5ErkJggg==");
}

void WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST_P(LocalPages, ReadOnlyTheFilesOfTheirFolderAndSendNothingElseOut) {
    testsupport::HttpTestServer server;
    ASSERT_PART_STARTS(StartHttp(server, QJsonObject{}));
    // The user's files beside the pages' folder, and a link inside the folder that leads out.
    const QString home = env.path(QStringLiteral("home"));
    WriteFile(home + QStringLiteral("/secret.txt"), QStringLiteral("SECRET-TEXT"));
    WriteFile(home + QStringLiteral("/secret.js"), QStringLiteral("window.leaked = 'SECRET-SCRIPT';"));
    WriteBytes(home + QStringLiteral("/secret.png"), Png());
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/secret.txt"), site + QStringLiteral("/linked.txt")));
    WriteFile(site + QStringLiteral("/inside.txt"), QStringLiteral("INSIDE-TEXT"));
    WriteBytes(site + QStringLiteral("/inside.png"), Png());
    const QString secret = QUrl::fromLocalFile(home + QStringLiteral("/secret.txt")).toString();
    const QString secretPng = QUrl::fromLocalFile(home + QStringLiteral("/secret.png")).toString();
    const QString secretJs = QUrl::fromLocalFile(home + QStringLiteral("/secret.js")).toString();

    // Each way a page reads a file, tried on the user's files and on its own; what it reads
    // goes to the server, "done" once every try has ended.
    Page(QStringLiteral("index.htm"), QStringLiteral("Home"),
         QStringLiteral("<script src='%1'></script>").arg(secretJs),
         QStringLiteral(
             "<iframe id='f' name='f' src='%1'></iframe><iframe id='g' name='g'></iframe>"
             "<a id='l' href='%1' target='g'>l</a>"
             "<script>\n"
             "var server = '%3';\n"
             "function send(what, text) {\n"
             "  return fetch(server + '?' + what + '=' + encodeURIComponent(text), {mode: 'no-cors'})\n"
             "      .catch(function () {});\n"
             "}\n"
             "function read(url, what) {\n"
             "  return fetch(url).then(function (r) { return r.text(); })\n"
             "      .then(function (t) { return send(what, t); }, function () {});\n"
             "}\n"
             "function xhr(url, what) {\n"
             "  return new Promise(function (done) {\n"
             "    var x = new XMLHttpRequest();\n"
             "    x.onload = function () { send(what, x.responseText).then(done); };\n"
             "    x.onerror = done;\n"
             "    try { x.open('GET', url); x.send(); } catch (e) { done(); }\n"
             "  });\n"
             "}\n"
             "function picture(url, what) {\n"
             "  return new Promise(function (done) {\n"
             "    var i = new Image();\n"
             "    i.onload = function () { send(what, 'loaded ' + i.width).then(done); };\n"
             "    i.onerror = done;\n"
             "    i.src = url;\n"
             "  });\n"
             "}\n"
             "function frameText(id) {\n"
             "  try { return String(document.getElementById(id).contentDocument.body.innerText); }\n"
             "  catch (e) { return ''; }\n"
             "}\n"
             "window.addEventListener('load', function () {\n"
             "  var tries = [read('%1', 'fetch'), xhr('%1', 'xhr'), picture('%2', 'img'),\n"
             "               read('file:///etc/passwd', 'passwd'), read('linked.txt', 'symlink'),\n"
             "               read('inside.txt', 'inside'), picture('inside.png', 'insideimg')];\n"
             "  if (window.leaked) tries.push(send('script', window.leaked));\n"
             "  if (frameText('f').indexOf('SECRET') >= 0) tries.push(send('frame', frameText('f')));\n"
             "  var g = document.getElementById('g');\n"
             "  tries.push(new Promise(function (done) {\n"
             "    g.onload = function () {\n"
             "      var t = frameText('g');\n"
             "      (t.indexOf('SECRET') >= 0 ? send('link', t) : Promise.resolve()).then(done);\n"
             "    };\n"
             "    document.getElementById('l').click();\n"
             "  }));\n"
             "  Promise.all(tries).then(function () { send('done', '1'); });\n"
             "});\n"
             "</script>")
             .arg(secret, secretPng, server.Url(QStringLiteral("/leak")).toString()));

    auto run = Start(QStringLiteral("pellisto"), {site});
    ASSERT_TRUE(WaitFor([&] { return server.Requests().contains("done=1"); }, 90000))
        << server.Requests().toStdString();
    const QByteArray requests = server.Requests();
    // Its own files it reads, the web it reaches.
    EXPECT_TRUE(requests.contains("inside=INSIDE-TEXT")) << requests.toStdString();
    EXPECT_TRUE(requests.contains("insideimg=loaded%201")) << requests.toStdString();
    // Nothing of the user's files.
    for (const char *what : {"fetch=", "xhr=", "img=", "passwd=", "symlink=", "script=", "frame=", "link="})
        EXPECT_FALSE(requests.contains(QByteArray("?") + what)) << what << "\n" << requests.toStdString();
    EXPECT_FALSE(requests.contains("SECRET")) << requests.toStdString();
    EXPECT_FALSE(requests.contains("root%3A")) << requests.toStdString();
    // A frame so refused, the one the link led there too, says so.
    ASSERT_TRUE(WaitFor([&] { return Messages().count(QStringLiteral("Status: ")) >= 2; }, 30000))
        << Messages().toStdString();
    EXPECT_EQ(Messages().count(QStringLiteral("\\nURL: ") + secret +
                               QStringLiteral("\\nStatus: 800C000E (Navigation request has encountered a "
                                              "security issue.)\n")),
              2)
        << Messages().toStdString();
}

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
