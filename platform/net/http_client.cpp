#include "platform/net/http_client.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

namespace net {

namespace {

// Keeps nothing and sends nothing.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

QSslConfiguration TlsConfiguration() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    const QString extra = qEnvironmentVariable("SONVALE_TEST_CA_FILE");
    if (!extra.isEmpty()) config.addCaCertificates(QSslCertificate::fromPath(extra));
    return config;
}

bool IsRedirectStatus(int status) {
    return status >= 300 && status < 400;
}

// One request in flight.
struct Pending {
    HttpRequest request;
    QUrl current;
    QByteArray body;
    QString failure; // set when we ended the request ourselves
    QPointer<QObject> context;
    bool bound = false; // false: no context was given, done always runs
    std::function<void(const HttpReply &)> done;
};

void Fail(Pending &p, QNetworkReply *reply, const QString &why) {
    if (p.failure.isEmpty()) p.failure = why;
    reply->abort();
}

void Collect(Pending &p, QNetworkReply *reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray chunk = reply->readAll();
    if (IsRedirectStatus(status)) return;
    if (p.body.size() + chunk.size() > p.request.maxBytes) {
        p.body.clear();
        Fail(p, reply, QStringLiteral("the answer is larger than %1 bytes").arg(p.request.maxBytes));
        return;
    }
    p.body += chunk;
}

HttpReply Result(Pending &p, QNetworkReply *reply) {
    HttpReply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.finalUrl = reply->url();
    if (p.failure.isEmpty() && reply->error() == QNetworkReply::NoError) Collect(p, reply);
    if (!p.failure.isEmpty()) {
        r.error = p.failure;
    } else if (r.status < 200 || r.status > 299) {
        r.error = r.status ? QStringLiteral("HTTP status %1").arg(r.status) : reply->errorString();
    } else if (reply->error() != QNetworkReply::NoError) {
        r.error = reply->errorString();
    } else {
        r.ok = true;
        r.body = std::move(p.body);
    }
    return r;
}

// Qt's no-less-safe policy already refuses https -> http; the request also ends at a redirect
// that leaves http and https, carries credentials or, for https-only requests, leaves https.
QString RedirectRefusal(const Pending &p, const QUrl &to) {
    if (!IsFetchableUrl(to, p.request.httpsOnly))
        return QStringLiteral("redirect to an unsupported address refused");
    if (p.current.scheme() == u"https" && to.scheme() != u"https")
        return QStringLiteral("redirect from https to http refused");
    if (!to.userInfo().isEmpty()) return QStringLiteral("redirect with credentials refused");
    return {};
}

} // namespace

bool IsFetchableUrl(const QUrl &url, bool httpsOnly) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (!httpsOnly && scheme == u"http");
}

HttpClient::HttpClient(QObject *parent) : QObject(parent) {}

HttpClient::~HttpClient() {
    // Requests still running end now, so each caller hears of its request once.
    if (manager_)
        for (QNetworkReply *reply : manager_->findChildren<QNetworkReply *>()) reply->abort();
}

QNetworkAccessManager *HttpClient::manager() {
    if (!manager_) {
        manager_ = new QNetworkAccessManager(this);
        manager_->setCookieJar(new NoCookies(manager_));
        manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return manager_;
}

void HttpClient::get(const HttpRequest &request, QObject *context,
                     std::function<void(const HttpReply &)> done) {
    auto p = std::make_shared<Pending>();
    p->request = request;
    p->context = context;
    p->bound = context != nullptr;
    p->done = std::move(done);

    QUrl url = request.url;
    if (!IsFetchableUrl(url, request.httpsOnly)) {
        HttpReply r;
        r.finalUrl = url;
        r.error = QStringLiteral("unsupported address");
        QMetaObject::invokeMethod(
            context ? context : this, [p, r] { p->done(r); }, Qt::QueuedConnection);
        return;
    }
    url.setUserInfo(QString());
    p->current = url;

    QNetworkRequest r(url);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setMaximumRedirectsAllowed(5);
    r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!request.userAgent.isEmpty()) r.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    r.setSslConfiguration(TlsConfiguration());

    QNetworkReply *reply = manager()->get(r);
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [p, reply] {
        Fail(*p, reply, QStringLiteral("no complete answer within %1 ms").arg(p->request.timeoutMs));
    });
    deadline->start(qMax(0, request.timeoutMs));

    connect(reply, &QNetworkReply::redirected, reply, [p, reply](const QUrl &to) {
        const QString refusal = RedirectRefusal(*p, to);
        if (!refusal.isEmpty()) return Fail(*p, reply, refusal);
        p->current = to;
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [p, reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!IsRedirectStatus(status) && length.isValid() && length.toLongLong() > p->request.maxBytes)
            Fail(*p, reply, QStringLiteral("the answer is larger than %1 bytes").arg(p->request.maxBytes));
    });
    connect(reply, &QNetworkReply::readyRead, reply, [p, reply] {
        if (p->failure.isEmpty()) Collect(*p, reply);
    });
    connect(reply, &QNetworkReply::finished, reply, [p, reply] {
        const HttpReply result = Result(*p, reply);
        reply->deleteLater();
        if ((p->context || !p->bound) && p->done) {
            auto answer = std::move(p->done);
            p->done = nullptr;
            answer(result);
        }
    });
    if (context)
        connect(context, &QObject::destroyed, reply, [reply] {
            if (reply->isRunning()) reply->abort();
        });
}

HttpReply HttpClient::getBlocking(const HttpRequest &request) {
    QEventLoop loop;
    HttpReply result;
    get(request, &loop, [&](const HttpReply &r) {
        result = r;
        loop.quit();
    });
    loop.exec();
    return result;
}

} // namespace net
