#include "platform/net/http_client.h"
#include "tests/support/http_test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QSslSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::HttpTestServer;

QJsonObject Answer(int status, const QString &body = {}) {
    return {{QStringLiteral("status"), status}, {QStringLiteral("body"), body}};
}

QJsonObject RedirectTo(const QString &location, int status = 302) {
    return {{QStringLiteral("status"), status},
            {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Location"), location}}}};
}

// Starts the server or skips the test.
#define START_OR_SKIP(server, ...)                                                                           \
    if (!(server).Start(__VA_ARGS__))                                                                        \
    GTEST_SKIP() << "no test HTTP server: " << (server).Error().toStdString()

net::HttpRequest Get(const QUrl &url) {
    net::HttpRequest request;
    request.url = url;
    return request;
}

net::HttpReply Fetch(const QUrl &url, qint64 maxBytes = 1000000, int timeoutMs = 10000) {
    net::HttpClient client;
    net::HttpRequest request;
    request.url = url;
    request.maxBytes = maxBytes;
    request.timeoutMs = timeoutMs;
    return client.getBlocking(request);
}

TEST(HttpClient, ReturnsTheBodyOfA2xxAnswerOnly) {
    HttpTestServer server;
    START_OR_SKIP(server,
                  QJsonObject{{QStringLiteral("/ok"), Answer(200, QStringLiteral("hello"))},
                              {QStringLiteral("/created"), Answer(201, QStringLiteral("made"))},
                              {QStringLiteral("/missing"), Answer(404, QStringLiteral("<html>no</html>"))},
                              {QStringLiteral("/broken"), Answer(500, QStringLiteral("oops"))}});
    const struct {
        const char *path;
        bool ok;
        int status;
        QByteArray body;
    } cases[] = {
        {"/ok", true, 200, "hello"}, {"/created", true, 201, "made"}, {"/missing", false, 404, ""},
        {"/broken", false, 500, ""}, {"/nowhere", false, 404, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const net::HttpReply r = Fetch(server.Url(QString::fromLatin1(c.path)));
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.ok, r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(r.finalUrl, server.Url(QString::fromLatin1(c.path)));
    }
}

TEST(HttpClient, FollowsAtMostFiveRedirects) {
    HttpTestServer server;
    QJsonObject routes{{QStringLiteral("/r0"), Answer(200, QStringLiteral("end"))}};
    for (int i = 1; i <= 6; ++i)
        routes.insert(QStringLiteral("/r%1").arg(i),
                      RedirectTo(QStringLiteral("/r%1").arg(i - 1), i % 2 ? 302 : 301));
    START_OR_SKIP(server, routes);

    const net::HttpReply five = Fetch(server.Url(QStringLiteral("/r5")));
    EXPECT_TRUE(five.ok) << five.error.toStdString();
    EXPECT_EQ(five.body, "end");
    EXPECT_EQ(five.finalUrl, server.Url(QStringLiteral("/r0")));

    const net::HttpReply six = Fetch(server.Url(QStringLiteral("/r6")));
    EXPECT_FALSE(six.ok);
    EXPECT_TRUE(six.body.isEmpty());
}

TEST(HttpClient, RefusesRedirectsToOtherSchemes) {
    HttpTestServer server;
    START_OR_SKIP(server,
                  QJsonObject{{QStringLiteral("/file"), RedirectTo(QStringLiteral("file:///etc/passwd"))},
                              {QStringLiteral("/data"), RedirectTo(QStringLiteral("data:text/plain,hi"))},
                              {QStringLiteral("/ftp"), RedirectTo(QStringLiteral("ftp://127.0.0.1/x"))}});
    for (const char *path : {"/file", "/data", "/ftp"}) {
        SCOPED_TRACE(path);
        const net::HttpReply r = Fetch(server.Url(QString::fromLatin1(path)));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.body.isEmpty());
        EXPECT_FALSE(r.error.isEmpty());
    }
}

TEST(HttpClient, FetchesNothingButHttpAndHttps) {
    HttpTestServer server;
    START_OR_SKIP(server, QJsonObject{});
    const QString port = QString::number(server.Port());
    for (const QString &address :
         {QStringLiteral("file:///etc/hostname"), QStringLiteral("data:image/png;base64,iVBORw0KGgo="),
          QStringLiteral("qrc:/icons/x.png"),
          QStringLiteral("ftp://127.0.0.1:") + port + QStringLiteral("/x"),
          QStringLiteral("gopher://127.0.0.1:") + port, QStringLiteral("/relative/path"), QString()}) {
        SCOPED_TRACE(address.toStdString());
        net::HttpClient client;
        bool called = false;
        net::HttpReply reply;
        QObject context;
        client.get(Get(QUrl(address)), &context, [&](const net::HttpReply &r) {
            called = true;
            reply = r;
        });
        EXPECT_FALSE(called) << "answered inside get()";
        QCoreApplication::processEvents();
        EXPECT_TRUE(called);
        EXPECT_FALSE(reply.ok);
        EXPECT_FALSE(reply.error.isEmpty());
    }
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST(HttpClient, RefusesALargerBodyWhole) {
    HttpTestServer server;
    START_OR_SKIP(
        server,
        QJsonObject{{QStringLiteral("/exact"), QJsonObject{{QStringLiteral("size"), 1000}}},
                    {QStringLiteral("/over"), QJsonObject{{QStringLiteral("size"), 1001}}},
                    {QStringLiteral("/over-unannounced"),
                     QJsonObject{{QStringLiteral("size"), 300000}, {QStringLiteral("nolength"), true}}},
                    {QStringLiteral("/exact-unannounced"),
                     QJsonObject{{QStringLiteral("size"), 1000}, {QStringLiteral("nolength"), true}}}});
    const struct {
        const char *path;
        bool ok;
    } cases[] = {
        {"/exact", true}, {"/over", false}, {"/over-unannounced", false}, {"/exact-unannounced", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const net::HttpReply r = Fetch(server.Url(QString::fromLatin1(c.path)), 1000);
        EXPECT_EQ(r.ok, c.ok) << r.error.toStdString();
        EXPECT_EQ(r.body.size(), c.ok ? 1000 : 0);
    }
}

TEST(HttpClient, GivesUpAfterTheTimeOut) {
    HttpTestServer server;
    START_OR_SKIP(server, QJsonObject{{QStringLiteral("/slow"),
                                       QJsonObject{{QStringLiteral("delay"), 5},
                                                   {QStringLiteral("body"), QStringLiteral("late")}}}});
    QElapsedTimer clock;
    clock.start();
    const net::HttpReply r = Fetch(server.Url(QStringLiteral("/slow")), 1000000, 300);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST(HttpClient, SendsNoCookiesOrCredentialsAndTheGivenUserAgent) {
    HttpTestServer server;
    START_OR_SKIP(
        server,
        QJsonObject{
            {QStringLiteral("/cookie"),
             QJsonObject{{QStringLiteral("headers"),
                          QJsonObject{{QStringLiteral("Set-Cookie"), QStringLiteral("id=secret; Path=/")}}}}},
            {QStringLiteral("/login"),
             QJsonObject{{QStringLiteral("status"), 401},
                         {QStringLiteral("headers"), QJsonObject{{QStringLiteral("WWW-Authenticate"),
                                                                  QStringLiteral("Basic realm=\"x\"")}}}}},
            {QStringLiteral("/echo"), QJsonObject{{QStringLiteral("echo"), true}}}});
    net::HttpClient client;
    net::HttpRequest request;
    request.url = server.Url(QStringLiteral("/cookie"));
    EXPECT_TRUE(client.getBlocking(request).ok);

    QUrl withCredentials = server.Url(QStringLiteral("/login"));
    withCredentials.setUserName(QStringLiteral("user"));
    withCredentials.setPassword(QStringLiteral("pass"));
    request.url = withCredentials;
    const net::HttpReply login = client.getBlocking(request);
    EXPECT_FALSE(login.ok);
    EXPECT_EQ(login.status, 401);

    request.url = server.Url(QStringLiteral("/echo"));
    request.userAgent = "SonvaleTest/1.0";
    const net::HttpReply echo = client.getBlocking(request);
    ASSERT_TRUE(echo.ok) << echo.error.toStdString();
    EXPECT_TRUE(echo.body.contains("User-Agent: SonvaleTest/1.0")) << echo.body.toStdString();
    for (const QByteArray &line : server.Requests().split('\n')) {
        EXPECT_FALSE(line.contains("secret")) << line.toStdString();
        EXPECT_FALSE(line.contains("Authorization")) << line.toStdString();
    }
}

TEST(HttpClient, AnswersNobodyWhenTheContextIsGone) {
    HttpTestServer server;
    START_OR_SKIP(server, QJsonObject{{QStringLiteral("/slow"), QJsonObject{{QStringLiteral("delay"), 1}}},
                                      {QStringLiteral("/ok"), Answer(200, QStringLiteral("x"))}});
    net::HttpClient client;
    int calls = 0;
    auto context = std::make_unique<QObject>();
    client.get(Get(server.Url(QStringLiteral("/slow"))), context.get(),
               [&](const net::HttpReply &) { ++calls; });
    context.reset();
    // A later request on the same client still answers, exactly once.
    int later = 0;
    QEventLoop loop;
    client.get(Get(server.Url(QStringLiteral("/ok"))), &loop, [&](const net::HttpReply &r) {
        ++later;
        EXPECT_TRUE(r.ok);
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
    });
    loop.exec();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(later, 1);
}

TEST(HttpClient, AnswersRequestsStillRunningWhenTheClientGoes) {
    HttpTestServer server;
    START_OR_SKIP(server, QJsonObject{{QStringLiteral("/slow"), QJsonObject{{QStringLiteral("delay"), 3}}}});
    int calls = 0;
    QObject context;
    {
        net::HttpClient client;
        client.get(Get(server.Url(QStringLiteral("/slow"))), &context, [&](const net::HttpReply &r) {
            ++calls;
            EXPECT_FALSE(r.ok);
        });
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

// https against a certificate made for this test.
class HttpsClient : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    }
    void TearDown() override { qunsetenv("SONVALE_TEST_CA_FILE"); }
};

TEST_F(HttpsClient, TrustsTheTestAuthorityOnlyWhenNamed) {
    HttpTestServer server;
    START_OR_SKIP(server, QJsonObject{{QStringLiteral("/ok"), Answer(200, QStringLiteral("secure"))}}, true);
    const net::HttpReply untrusted = Fetch(server.Url(QStringLiteral("/ok")));
    EXPECT_FALSE(untrusted.ok);
    EXPECT_TRUE(untrusted.body.isEmpty());

    qputenv("SONVALE_TEST_CA_FILE", server.CaFile().toLocal8Bit());
    const net::HttpReply trusted = Fetch(server.Url(QStringLiteral("/ok")));
    EXPECT_TRUE(trusted.ok) << trusted.error.toStdString();
    EXPECT_EQ(trusted.body, "secure");

    // The certificate is for 127.0.0.1, not for another name of the same host.
    QUrl otherName = server.Url(QStringLiteral("/ok"));
    otherName.setHost(QStringLiteral("localhost"));
    EXPECT_FALSE(Fetch(otherName).ok);
}

TEST_F(HttpsClient, NeverGoesBackToHttpAndHttpsOnlyStaysOnHttps) {
    HttpTestServer plain, secure;
    START_OR_SKIP(plain, QJsonObject{{QStringLiteral("/ok"), Answer(200, QStringLiteral("plain"))}});
    START_OR_SKIP(
        secure,
        QJsonObject{{QStringLiteral("/ok"), Answer(200, QStringLiteral("secure"))},
                    {QStringLiteral("/down"), RedirectTo(plain.Url(QStringLiteral("/ok")).toString())}},
        true);
    HttpTestServer up;
    START_OR_SKIP(
        up, QJsonObject{{QStringLiteral("/up"), RedirectTo(secure.Url(QStringLiteral("/ok")).toString())}});
    qputenv("SONVALE_TEST_CA_FILE", secure.CaFile().toLocal8Bit());

    const net::HttpReply down = Fetch(secure.Url(QStringLiteral("/down")));
    EXPECT_FALSE(down.ok);
    const net::HttpReply upgraded = Fetch(up.Url(QStringLiteral("/up")));
    EXPECT_TRUE(upgraded.ok) << upgraded.error.toStdString();
    EXPECT_EQ(upgraded.body, "secure");

    net::HttpClient client;
    net::HttpRequest request;
    request.httpsOnly = true;
    request.url = up.Url(QStringLiteral("/up"));
    EXPECT_FALSE(client.getBlocking(request).ok);
    request.url = secure.Url(QStringLiteral("/ok"));
    EXPECT_TRUE(client.getBlocking(request).ok);
    EXPECT_TRUE(plain.Requests().isEmpty());
}

} // namespace
