#include "web-host/host_kind.h"

#include "framework/registry_settings.h"
#include "web-host/host_language.h"

#include <QUrl>

namespace webhost {

QString MakerSite() {
    // The same address as the home page the language file gives the About link.
    QString site =
        fw::GetSettingHKCU(QStringLiteral("Site"), QStringLiteral("WebBase"), HomepageSite()).toString();
    if (!site.isEmpty() && !site.endsWith(u'/')) site += u'/';
    return site;
}

QString MakerProxyHost() {
    const QString host = QUrl(HomepageSite()).host();
    QString fallback = host;
    if (fallback.startsWith(QLatin1String("www."))) fallback = fallback.mid(4);
    if (!fallback.isEmpty()) fallback.prepend(QStringLiteral("proxy."));
    return fw::GetSettingHKCU(QStringLiteral("Site"), QStringLiteral("ProxyHost"), fallback).toString();
}

} // namespace webhost
