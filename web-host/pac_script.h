#pragma once
// A proxy auto-configuration script run by our own script engine (QJSEngine) with the usual
// helper functions, answering which proxy an address goes through. A script is downloaded
// code: each run of it (the load and every call) is interrupted from outside the engine once
// it has taken kCallLimitMs, and the address then goes direct.
#include <QJSValue>
#include <QString>
#include <QUrl>
#include <functional>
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

class PacWatchdog;

class PacScript {
public:
    static constexpr int kCallLimitMs = 1000;

    PacScript();
    ~PacScript();
    // False when the script does not compile or defines no FindProxyForURL.
    bool load(const QString &source);
    bool loaded() const { return loaded_; }
    // The first usable entry of FindProxyForURL(url, host): "PROXY h:p" or "DIRECT"; a broken
    // script or answer goes direct.
    ProxyRoute route(const QUrl &url);
    // Whether the last load or call was stopped at the limit.
    bool timedOut() const { return timedOut_; }

private:
    QJSValue limited(const std::function<QJSValue()> &run);

    std::unique_ptr<QJSEngine> engine_;
    std::unique_ptr<PacWatchdog> watchdog_;
    bool loaded_ = false;
    bool timedOut_ = false;
};

} // namespace webhost
