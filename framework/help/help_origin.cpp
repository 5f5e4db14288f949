#include "framework/help/help_origin.h"

#include <QDir>
#include <QFileInfo>

namespace fw::help {

namespace {

// The decoded path, or "" when a segment is "." or ".." (a server may resolve those).
QString PlainPath(const QUrl &url) {
    const QString path = url.path(QUrl::FullyDecoded);
    for (const QString &segment : path.split(u'/'))
        if (segment == u"." || segment == u"..") return {};
    return path;
}

int PortOf(const QUrl &url) {
    return url.port(url.scheme() == u"https" ? 443 : 80);
}

} // namespace

bool IsInsideHelpFolder(const QUrl &url, const QString &helpFolder) {
    if (!url.isLocalFile() || !url.host().isEmpty() || helpFolder.isEmpty()) return false;
    const QString folder = QFileInfo(helpFolder).canonicalFilePath();
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty()) return false;
    return file.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

bool IsUnderOnlineBase(const QUrl &url, const QString &onlineBase) {
    const QUrl base(onlineBase);
    if (!base.isValid() || base.scheme() != u"https" || base.host().isEmpty()) return false;
    if (!url.isValid() || url.scheme() != u"https") return false;
    if (url.host().compare(base.host(), Qt::CaseInsensitive) != 0 || PortOf(url) != PortOf(base))
        return false;
    if (!url.userInfo().isEmpty()) return false;
    QString prefix = PlainPath(base);
    const QString path = PlainPath(url);
    if (prefix.isEmpty() || path.isEmpty()) return false;
    if (!prefix.endsWith(u'/')) prefix += u'/';
    return path.startsWith(prefix);
}

bool IsTrustedHelpPage(const QUrl &url, const QString &helpFolder, const QString &onlineBase) {
    return IsInsideHelpFolder(url, helpFolder) || IsUnderOnlineBase(url, onlineBase);
}

bool HelpWindowMayLoad(const QUrl &url, bool subFrame, const QString &helpFolder, const QString &onlineBase) {
    if (url.isLocalFile()) return IsInsideHelpFolder(url, helpFolder);
    if (!subFrame) return true;
    const QUrl base(onlineBase);
    const bool sameOrigin = url.scheme() == base.scheme() && !base.host().isEmpty() &&
                            url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && PortOf(url) == PortOf(base);
    return !sameOrigin || IsUnderOnlineBase(url, onlineBase);
}

} // namespace fw::help
