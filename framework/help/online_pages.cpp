#include "framework/help/online_pages.h"

#include "platform/net/http_client.h"

#include <QPointer>

namespace fw::help {

void FetchOnlinePageList(const QUrl &url, QObject *context, std::function<void(const QString &text)> done) {
    // The page list drives which pages "go" opens: it comes over https only.
    if (!net::IsFetchableUrl(url, true)) {
        done(QString());
        return;
    }
    auto *client = new net::HttpClient(context);
    net::HttpRequest request;
    request.url = url;
    request.httpsOnly = true;
    request.maxBytes = 256 * 1024;
    request.timeoutMs = 20000;
    QPointer<net::HttpClient> guard(client);
    client->get(request, context, [guard, done = std::move(done)](const net::HttpReply &reply) {
        done(reply.ok ? QString::fromUtf8(reply.body) : QString());
        if (guard) guard->deleteLater();
    });
}

} // namespace fw::help
