#include "web-host/frame_check.h"

#include "web-host/navigation_error.h"
#include "web-host/proxy_forwarder.h"
#include "web-host/start_location.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace webhost {
namespace {

constexpr int kCheckLimitMs = 30000;

// A failed request as the web engine numbers its network errors.
std::int32_t ReplyStatus(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return NavigationStatus(LoadErrorDomain::Connection, -102);
    case QNetworkReply::RemoteHostClosedError:
        return NavigationStatus(LoadErrorDomain::Connection, -100);
    case QNetworkReply::HostNotFoundError:
        return NavigationStatus(LoadErrorDomain::Dns, -105);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return NavigationStatus(LoadErrorDomain::Connection, -118);
    case QNetworkReply::SslHandshakeFailedError:
        return NavigationStatus(LoadErrorDomain::Certificate, -200);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return NavigationStatus(LoadErrorDomain::Connection, -130);
    default:
        return NavigationStatus(LoadErrorDomain::Connection, -2);
    }
}

} // namespace

FrameCheck::FrameCheck(QObject *parent, ProxyForwarder *forwarder)
    : QObject(parent), net_(new QNetworkAccessManager(this)), forwarder_(forwarder) {
    if (forwarder_) {
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), forwarder_->port(),
                            forwarder_->user(), forwarder_->token());
        net_->setProxy(proxy);
    }
}

void FrameCheck::check(const QUrl &url, const QString &home, std::function<void(std::int32_t)> done) {
    auto later = [this, done](std::int32_t status) { QTimer::singleShot(0, this, [done, status] { done(status); }); };
    const QString scheme = url.scheme().toLower();
    if (url.isLocalFile()) {
        if (!FileInsideHome(url, home)) return later(FrameErrorStatus(QStringLiteral("ERR_ACCESS_DENIED")));
        return later(QFileInfo::exists(url.toLocalFile()) ? 0
                                                           : FrameErrorStatus(QStringLiteral("ERR_FILE_NOT_FOUND")));
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return later(AddressStatus(url.toString()));

    QNetworkRequest request(url);
    request.setTransferTimeout(kCheckLimitMs);
    QNetworkReply *reply = net_->get(request);
    auto answered = std::make_shared<bool>(false);
    auto answer = [reply, answered, done](std::int32_t status) {
        if (*answered) return;
        *answered = true;
        reply->abort();
        reply->deleteLater();
        done(status);
    };
    // The status is all we need: the body is never read.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, url, answer] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0 || (status >= 300 && status < 400)) return;
        // A connection our forwarder could not make reaches us as 502, as it reaches the browser.
        if (forwarder_ && status == 502)
            if (const int e = forwarder_->takeFailure(url.host(), url.port(url.scheme() == QLatin1String("https") ? 443 : 80)))
                return answer(NavigationStatus(LoadErrorDomain::Connection, e));
        answer(status >= 400 ? NavigationStatus(LoadErrorDomain::HttpStatus, status) : 0);
    });
    connect(reply, &QNetworkReply::finished, this, [reply, answer] {
        answer(reply->error() == QNetworkReply::NoError ? 0 : ReplyStatus(reply->error()));
    });
}

} // namespace webhost
