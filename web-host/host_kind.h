#pragma once
// What tells the web player and the information window apart: both are the same host window
// with fewer parts for the information window.
#include <QString>

namespace webhost {

struct HostKind {
    QString caption;     // "Pellisto", "Quibbet"
    QString programName; // "pellisto", "quibbet": the D-Bus name and the data folder's
    QString productName; // "Pellisto", "last.fm": the settings key
    QString basePath;    // appended to the maker's site address for the default web base
    bool player = true;  // command bar, settings panel, proxy, bridge, error timer

    static HostKind Pellisto() {
        return {QStringLiteral("Pellisto"), QStringLiteral("pellisto"), QStringLiteral("Pellisto"),
                QStringLiteral("player/"), true};
    }
    static HostKind Quibbet() {
        return {QStringLiteral("Quibbet"), QStringLiteral("quibbet"), QStringLiteral("last.fm"),
                QStringLiteral("Quibbet/"), false};
    }
};

// The maker's site address (the setting Site\WebBase, ending in "/").
QString MakerSite();
// The host of the maker's proxy endpoint (the setting Site\ProxyHost).
QString MakerProxyHost();

} // namespace webhost
