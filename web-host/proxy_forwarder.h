#pragma once
// The loopback proxy the program's web engine is pointed at for its whole run. It answers only
// connections of this process (the engine's network service runs in it) and requests that
// carry this run's token (the browsers hand it over when asked), and sends each
// request direct or through the upstream proxy the router names at that moment, so switching
// the proxy takes effect with the next request.
#include "web-host/pac_script.h"

#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <functional>

namespace webhost {

class ProxyForwarder : public QObject {
    Q_OBJECT
public:
    // Answers where url goes by calling done (in this thread, at once or later) unless
    // context is gone by then.
    using Done = std::function<void(const ProxyRoute &route)>;
    using Router = std::function<void(const QUrl &url, QObject *context, Done done)>;

    explicit ProxyForwarder(QObject *parent = nullptr);
    // Listens on 127.0.0.1 on a free port.
    bool start();
    quint16 port() const { return server_.serverPort(); }
    QString user() const { return QStringLiteral("sonvale"); }
    QString token() const { return token_; }
    void setRouter(Router router) { router_ = std::move(router); }
    // Told of every plain http request that failed: its address and the answer's status
    // (400 and above), or 0 and the network error of a connection that could not be made.
    using Observer = std::function<void(const QUrl &url, int status, int netError)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    void requestFailed(const QUrl &url, int status, int netError) {
        if (observer_) observer_(url, status, netError);
    }
    // Where a request for url goes at this moment (direct without a router).
    void route(const QUrl &url, QObject *context, Done done) const {
        if (router_)
            router_(url, context, std::move(done));
        else
            done(ProxyRoute{});
    }
    // The switches that point the web engine at this forwarder, loopback hosts included.
    QString chromiumFlags() const;
    // The network error (the web engine's numbers: -102 refused, -105 unknown host, ...) of the
    // last failed connection to host:port, removed when taken; 0 when none is recorded. The
    // browser only sees our "502 Bad Gateway" and asks here for the real cause.
    int takeFailure(const QString &host, int port);
    void recordFailure(const QString &host, int port, int netError);

private:
    void accept();
    QTcpServer server_;
    QString token_;
    Router router_;
    Observer observer_;
    QHash<QString, int> failures_;
};

} // namespace webhost
