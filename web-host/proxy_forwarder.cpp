#include "web-host/proxy_forwarder.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <unistd.h>

namespace webhost {
namespace {

constexpr qsizetype kMaxHead = 64 * 1024;

int NetError(QAbstractSocket::SocketError e) {
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
        return -102;
    case QAbstractSocket::HostNotFoundError:
        return -105;
    case QAbstractSocket::SocketTimeoutError:
        return -118;
    case QAbstractSocket::NetworkError:
        return -109;
    case QAbstractSocket::RemoteHostClosedError:
        return -100;
    default:
        return -104;
    }
}

// Whether the other end of a loopback connection is a socket of this very process: the
// kernel's table of TCP sockets names the socket's inode, which one of our descriptors holds.
bool OwnConnection(const QTcpSocket &client) {
    if (!client.peerAddress().isLoopback()) return false;
    const auto hexPort = [](quint16 port) {
        return QStringLiteral("%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    };
    const QString peer = hexPort(client.peerPort()), local = hexPort(client.localPort());
    QString inode;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        // (The kernel's tables have no size: read to the end.)
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QStringList cols = QString::fromLatin1(line).simplified().split(u' ');
            // sl local_address rem_address st ... uid timeout inode
            if (cols.size() < 10) continue;
            if (cols[1].endsWith(u':' + peer) && cols[2].endsWith(u':' + local)) {
                inode = cols[9];
                break;
            }
        }
        if (!inode.isEmpty()) break;
    }
    if (inode.isEmpty() || inode == QLatin1String("0")) return false;
    const QString wanted = QStringLiteral("socket:[%1]").arg(inode);
    const QByteArray target = wanted.toLatin1();
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd"))
                                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char link[64];
        const ssize_t n =
            ::readlink(QByteArray("/proc/self/fd/" + fd.toLatin1()).constData(), link, sizeof link);
        if (n == target.size() && QByteArray(link, int(n)) == target) return true;
    }
    return false;
}

QString FailureKey(const QString &host, int port) {
    return host.toLower() + u':' + QString::number(port);
}

// One client connection: its request head, then a two-way pipe to the target.
class Session : public QObject {
public:
    Session(QTcpSocket *client, ProxyForwarder *owner) : QObject(client), client_(client), owner_(owner) {
        connect(client_, &QTcpSocket::readyRead, this, &Session::readClient);
        connect(client_, &QTcpSocket::disconnected, client_, &QObject::deleteLater);
    }

private:
    void readClient() {
        if (routing_) {
            pending_ += client_->readAll();
            return;
        }
        if (upstream_) {
            if (upstreamReady_) upstream_->write(client_->readAll());
            return;
        }
        head_ += client_->readAll();
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head_.size() > kMaxHead) fail("431 Request Header Fields Too Large");
            return;
        }
        const QByteArray rest = head_.mid(end + 4);
        QList<QByteArray> lines = head_.left(end).split('\n');
        for (QByteArray &l : lines) l = l.trimmed();
        const QList<QByteArray> requestLine = lines.value(0).split(' ');
        if (requestLine.size() != 3) return fail("400 Bad Request");
        method_ = requestLine[0];
        const QByteArray target = requestLine[1];
        version_ = requestLine[2];
        // The engine's network service runs in this process: its connections need no login
        // (a picture may not ask for one); any other program's need this run's token.
        bool authorised = OwnConnection(*client_);
        const QByteArray expected = "Basic " + (owner_->user() + u':' + owner_->token()).toUtf8().toBase64();
        for (int i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "proxy-authorization") {
                authorised = authorised || value == expected;
                continue;
            }
            if (name == "proxy-connection" || name == "connection" || name == "keep-alive") continue;
            headers_ += lines[i] + "\r\n";
        }
        if (!authorised) {
            client_->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                           "Proxy-Authenticate: Basic realm=\"sonvale\"\r\n"
                           "Content-Length: 0\r\nConnection: close\r\n\r\n");
            client_->disconnectFromHost();
            return;
        }
        QUrl url;
        if (method_ == "CONNECT") {
            const auto hostPort = ParseHostPort(QString::fromLatin1(target));
            if (!hostPort) return fail("400 Bad Request");
            targetHost_ = hostPort->host;
            targetPort_ = hostPort->port;
            url.setScheme(QStringLiteral("https"));
            url.setHost(targetHost_);
            if (targetPort_ != 443) url.setPort(targetPort_);
            url.setPath(QStringLiteral("/"));
        } else {
            url = QUrl(QString::fromLatin1(target));
            if (url.scheme() != QLatin1String("http") || url.host().isEmpty()) return fail("400 Bad Request");
            targetHost_ = url.host();
            targetPort_ = quint16(url.port(80));
            origin_ = url.path(QUrl::FullyEncoded).isEmpty() ? QByteArray("/")
                                                             : url.path(QUrl::FullyEncoded).toLatin1();
            if (url.hasQuery()) origin_ += '?' + url.query(QUrl::FullyEncoded).toLatin1();
            absolute_ = target;
            url_ = url;
        }
        // Never a pipe to ourselves.
        if (targetPort_ == owner_->port() && QHostAddress(targetHost_).isLoopback())
            return fail("404 Not Found");
        pending_ = rest;
        routing_ = true;
        owner_->route(url, this, [this](const ProxyRoute &route) {
            routing_ = false;
            connectUpstream(route);
        });
    }

    void connectUpstream(const ProxyRoute &route) {
        route_ = route;
        if (client_->bytesAvailable()) pending_ += client_->readAll();
        upstream_ = new QTcpSocket(this);
        connect(upstream_, &QTcpSocket::connected, this, &Session::upstreamConnected);
        connect(upstream_, &QTcpSocket::readyRead, this, &Session::readUpstream);
        connect(upstream_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (upstreamReady_) return;
            if (route_.direct()) owner_->recordFailure(targetHost_, targetPort_, NetError(e));
            // (A tunnel that fails shows the browser's own error page, which reports itself.)
            if (method_ != "CONNECT") owner_->requestFailed(url_, 0, route_.direct() ? NetError(e) : -130);
            fail("502 Bad Gateway");
        });
        connect(upstream_, &QTcpSocket::disconnected, this, [this] {
            readUpstream();
            if (!answerHead_.isEmpty()) client_->write(answerHead_);
            answerHead_.clear();
            client_->disconnectFromHost();
        });
        connect(client_, &QTcpSocket::disconnected, upstream_, &QTcpSocket::disconnectFromHost);
        if (route_.direct())
            upstream_->connectToHost(targetHost_, targetPort_);
        else
            upstream_->connectToHost(route_.host, route_.port);
    }

    // Plain requests: the answer says the connection closes after it, so the browser never
    // sends a second request down a pipe that leads to the first one's server.
    void readUpstream() {
        if (method_ == "CONNECT" || answerHeadDone_) {
            client_->write(upstream_->readAll());
            return;
        }
        answerHead_ += upstream_->readAll();
        const qsizetype lineEnd = answerHead_.indexOf("\r\n");
        if (lineEnd < 0) return;
        answerHeadDone_ = true;
        const int status = answerHead_.left(lineEnd).split(' ').value(1).toInt();
        if (status >= 400) owner_->requestFailed(url_, status, 0);
        client_->write(answerHead_.left(lineEnd + 2) + "Connection: close\r\nProxy-Connection: close\r\n" +
                       answerHead_.mid(lineEnd + 2));
        answerHead_.clear();
    }

    void upstreamConnected() {
        upstreamReady_ = true;
        const QByteArray hostPort = targetHost_.toUtf8() + ':' + QByteArray::number(targetPort_);
        if (method_ == "CONNECT") {
            if (route_.direct())
                client_->write("HTTP/1.1 200 Connection established\r\n\r\n");
            else
                upstream_->write("CONNECT " + hostPort + " HTTP/1.1\r\nHost: " + hostPort + "\r\n\r\n");
        } else {
            const QByteArray target = route_.direct() ? origin_ : absolute_;
            upstream_->write(method_ + ' ' + target + ' ' + version_ + "\r\n" + headers_ +
                             "Connection: close\r\n\r\n");
        }
        if (!pending_.isEmpty()) upstream_->write(pending_);
        pending_.clear();
        if (client_->bytesAvailable()) upstream_->write(client_->readAll());
    }

    void fail(const char *status) {
        client_->write(QByteArray("HTTP/1.1 ") + status +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client_->disconnectFromHost();
    }

    QTcpSocket *client_;
    ProxyForwarder *owner_;
    QByteArray head_, method_, version_, headers_, origin_, absolute_, pending_;
    QString targetHost_;
    quint16 targetPort_ = 0;
    QUrl url_;
    ProxyRoute route_;
    QTcpSocket *upstream_ = nullptr;
    bool upstreamReady_ = false;
    bool routing_ = false;
    QByteArray answerHead_;
    bool answerHeadDone_ = false;
};

} // namespace

ProxyForwarder::ProxyForwarder(QObject *parent) : QObject(parent) {
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), 4);
    token_ = QString::fromLatin1(random.toHex());
    connect(&server_, &QTcpServer::newConnection, this, &ProxyForwarder::accept);
}

bool ProxyForwarder::start() {
    return server_.listen(QHostAddress::LocalHost, 0);
}

QString ProxyForwarder::chromiumFlags() const {
    return QStringLiteral("--proxy-server=http://127.0.0.1:%1 --proxy-bypass-list=<-loopback>").arg(port());
}

int ProxyForwarder::takeFailure(const QString &host, int port) {
    return failures_.take(FailureKey(host, port));
}

void ProxyForwarder::recordFailure(const QString &host, int port, int netError) {
    if (failures_.size() > 256) failures_.clear();
    failures_.insert(FailureKey(host, port), netError);
}

void ProxyForwarder::accept() {
    while (QTcpSocket *client = server_.nextPendingConnection()) new Session(client, this);
}

} // namespace webhost
