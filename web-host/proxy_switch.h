#pragma once
// The player's proxy switching. The process proxy (SetProxy) and the connection's settings
// (flags and proxy script address) that SetProxyScript changes are both this program's own:
// the connection settings live in its settings store, never in the desktop's or another
// program's. The registry copy of the previous settings survives a crash and is put back at
// the next start. route() tells the loopback forwarder where each request goes.
#include "web-host/pac_runner.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace webhost {

constexpr std::int32_t INTERNET_PER_CONN_FLAGS = 1;
constexpr std::int32_t INTERNET_PER_CONN_AUTOCONFIG_URL = 4;
constexpr std::int32_t PROXY_TYPE_DIRECT = 1;
constexpr std::int32_t PROXY_TYPE_AUTO_PROXY_URL = 4;
constexpr std::int32_t INTERNET_CONNECTION_LAN = 2;

// The connection's settings as this program keeps them (its "Connection" settings subkey).
class ConnectionStore {
public:
    virtual ~ConnectionStore() = default;
    virtual std::int32_t GetConnectionOptionLong(const QString &connection, std::int32_t option);
    virtual bool SetConnectionOptionLong(const QString &connection, std::int32_t option, std::int32_t value);
    virtual QString GetConnectionOptionString(const QString &connection, std::int32_t option);
    virtual bool SetConnectionOptionString(const QString &connection, std::int32_t option,
                                           const QString &text);
};

// A process proxy list ("http=host:port", "host:port", ";"- or blank-separated) and its bypass
// list ("<local>", "*", wildcard host names).
struct ProcessProxy {
    QStringList proxies;
    QStringList bypass;
    // nullopt with errorCode set when the list cannot be used.
    static std::optional<ProcessProxy> parse(const QString &proxyList, const QString &bypassList,
                                             int *errorCode);
    ProxyRoute route(const QUrl &url) const;
};

class ProxySwitch {
public:
    // Reads a proxy script's text; nullopt when it cannot be read.
    using ScriptReader = std::function<std::optional<QString>(const QUrl &url)>;

    explicit ProxySwitch(ConnectionStore &store, ScriptReader reader = {});

    // Module state, named as the host code's pages know it.
    QString ActiveConnection;
    std::int32_t SavedConnectionFlags = 0;
    QString SavedAutoConfigURL;
    bool ProxyScriptApplied = false;
    bool ProcessProxySet = false;
    QString ConnectionName; // as the system reports it (mirrored into the window)

    bool SetProcessProxy(const QString &proxyList, const QString &bypassList, int *errorCode);
    std::int32_t GetConnectedState(QString &connectionName) const;
    bool ReadConnectionSettings();
    void ApplyProxyScript(const QString &scriptAddress);
    void RestoreConnectionSettings();
    bool LoadSavedConnectionSettings();
    void SaveConnectionSettings();
    void DeleteSavedConnectionSettings();

    // Where a request for url goes now: the process proxy first, then the connection's
    // proxy script, else direct. A script that cannot be read or run goes direct. done gets
    // the answer in this thread (at once unless a proxy script decides), unless context is
    // gone by then.
    void route(const QUrl &url, QObject *context, std::function<void(const ProxyRoute &)> done);
    // A browser begins to load the page at that address.
    void newPageLoad(const QUrl &page) {
        if (pac_) pac_->newLoad(page);
    }

private:
    void settingsChanged();

    ConnectionStore &store_;
    ScriptReader reader_;
    std::optional<ProcessProxy> process_;
    int generation_ = 0;
    std::unique_ptr<PacRunner> pac_;
};

// Reads a proxy script from a file address or over http(s) (never through a proxy).
std::optional<QString> ReadProxyScript(const QUrl &url);

} // namespace webhost
