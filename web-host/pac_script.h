#pragma once
// A proxy auto-configuration script run by our own script engine (QJSEngine) with the usual
// helper functions, answering which proxy an address goes through.
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QJSEngine;

namespace webhost {

struct ProxyRoute {
    QString host; // empty: direct
    quint16 port = 0;
    bool direct() const { return host.isEmpty(); }
};

// "host:port" (the scheme of the address decides nothing); nullopt when it is no such text.
std::optional<ProxyRoute> ParseHostPort(const QString &text);

class PacScript {
public:
    PacScript();
    ~PacScript();
    // False when the script does not compile or defines no FindProxyForURL.
    bool load(const QString &source);
    bool loaded() const { return loaded_; }
    // The first usable entry of FindProxyForURL(url, host): "PROXY h:p" or "DIRECT"; a broken
    // script or answer goes direct.
    ProxyRoute route(const QUrl &url);

private:
    std::unique_ptr<QJSEngine> engine_;
    bool loaded_ = false;
};

} // namespace webhost
