#include "web-host/start_location.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

namespace webhost {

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
