#pragma once
// HTTP GET for the programs of the suite: http and https only, at most 5 redirects that are
// never less safe than the request (https never goes back to http), no cookies and no
// credentials, a size cap that refuses a larger body whole, a time-out for the whole request,
// and only 2xx answers count as results. Certificate errors are never ignored; the PEM file
// named by SONVALE_TEST_CA_FILE is trusted in addition to the system's certificates.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace net {

struct HttpRequest {
    QUrl url;
    qint64 maxBytes = 1000000; // a larger body is refused whole
    int timeoutMs = 30000;
    QByteArray userAgent;   // empty: Qt's default
    bool httpsOnly = false; // https only, and redirects to https only
};

struct HttpReply {
    bool ok = false; // a 2xx answer whose whole body arrived
    int status = 0;  // the last HTTP status seen, 0 when none
    QByteArray body; // empty unless ok
    QUrl finalUrl;   // after redirects
    QString error;   // why it is not ok
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // done runs exactly once, on the client's (GUI) thread, unless context was destroyed first;
    // never inside this call.
    void get(const HttpRequest &request, QObject *context, std::function<void(const HttpReply &)> done);
    // The same, waiting in a nested event loop.
    HttpReply getBlocking(const HttpRequest &request);

private:
    QNetworkAccessManager *manager();
    QNetworkAccessManager *manager_ = nullptr;
};

// True for the schemes the client fetches (http, https; https only when httpsOnly).
bool IsFetchableUrl(const QUrl &url, bool httpsOnly = false);

} // namespace net
