#include "web-host/start_location.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

namespace webhost {
namespace {

// The path with every link resolved; for a name that does not exist, that of the nearest
// folder above it that does, followed by the rest of the name.
QString RealPath(const QString &path) {
    QString head = QDir::cleanPath(path), tail;
    while (!head.isEmpty()) {
        const QString real = QFileInfo(head).canonicalFilePath();
        if (!real.isEmpty()) return tail.isEmpty() ? real : QDir::cleanPath(real + u'/' + tail);
        const qsizetype slash = head.lastIndexOf(u'/');
        if (slash < 0) return {};
        tail = tail.isEmpty() ? head.mid(slash + 1) : head.mid(slash + 1) + u'/' + tail;
        head = slash == 0 ? QStringLiteral("/") : head.left(slash);
        if (head == QLatin1String("/") && QFileInfo(head).canonicalFilePath().isEmpty()) return {};
    }
    return {};
}

} // namespace

QString HomeFromCommandLine(const QString &commandLine, const QString &defaultBase, bool allowWebBase) {
    const QString text = commandLine;
    if (text.isEmpty()) return defaultBase;
    const QFileInfo info(text);
    if (info.isDir()) {
        QString path = QDir::cleanPath(info.absoluteFilePath());
        if (!path.endsWith(u'/')) path += u'/';
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    }
    if (!allowWebBase) return defaultBase;
    return text.endsWith(u'/') ? text : text + u'/';
}

QString CanonicalAddress(const QString &address) {
    QUrl url(address);
    if (!url.isValid()) return address;
    url.setScheme(url.scheme().toLower());
    url.setHost(url.host().toLower());
    if ((url.scheme() == QLatin1String("http") && url.port() == 80) ||
        (url.scheme() == QLatin1String("https") && url.port() == 443))
        url.setPort(-1);
    if (url.path().isEmpty() && !url.host().isEmpty()) url.setPath(QStringLiteral("/"));
    return url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
}

bool ComesFromHome(const QUrl &url, const QString &home) {
    if (home.isEmpty() || !url.isValid()) return false;
    const QString doc = CanonicalAddress(url.toString(QUrl::FullyEncoded));
    QString base = CanonicalAddress(home);
    const bool local = QUrl(home).isLocalFile();
    const Qt::CaseSensitivity cs = local ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!doc.startsWith(base, cs)) return false;
    // The boundary: base ends in "/", or the document continues with "/" (or ends there).
    if (base.endsWith(u'/') || doc.size() == base.size()) return true;
    return doc.at(base.size()) == u'/';
}

bool FileInsideHome(const QUrl &url, const QString &home) {
    const QUrl base(home);
    if (!url.isLocalFile() || !base.isLocalFile()) return false;
    const QString root = RealPath(base.toLocalFile());
    const QString file = RealPath(url.toLocalFile());
    if (root.isEmpty() || file.isEmpty()) return false;
    if (root == QLatin1String("/")) return true;
    return file == root || file.startsWith(root + u'/');
}

bool HostCodeAllowed(const QString &home) {
    const QUrl url(home);
    if (!url.isValid()) return false;
    if (url.isLocalFile()) return QFileInfo(url.toLocalFile()).isDir();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost")) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace webhost
