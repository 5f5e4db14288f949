#include "web-host/proxy_switch.h"

#include "base/like.h"
#include "framework/registry_settings.h"
#include "platform/net/http_client.h"

#include <QFile>
#include <QRegularExpression>

namespace webhost {
namespace {

const QString kSavedKey = QStringLiteral("Internet Settings");
const QString kConnectionKey = QStringLiteral("Connection");

QString OptionName(std::int32_t option) {
    return option == INTERNET_PER_CONN_FLAGS ? QStringLiteral("Flags") : QStringLiteral("AutoConfigURL");
}

bool WildcardMatch(const QString &host, const QString &pattern) {
    return vb::IsValidLikePattern(pattern) && vb::Like(host, pattern, Qt::CaseInsensitive);
}

} // namespace

std::int32_t ConnectionStore::GetConnectionOptionLong(const QString &, std::int32_t option) {
    return fw::GetSettingHKCU(kConnectionKey, OptionName(option), PROXY_TYPE_DIRECT).toInt();
}
bool ConnectionStore::SetConnectionOptionLong(const QString &, std::int32_t option, std::int32_t value) {
    return fw::SaveSettingHKCU(kConnectionKey, OptionName(option), value);
}
QString ConnectionStore::GetConnectionOptionString(const QString &, std::int32_t option) {
    return fw::GetSettingHKCU(kConnectionKey, OptionName(option), QString()).toString();
}
bool ConnectionStore::SetConnectionOptionString(const QString &, std::int32_t option, const QString &text) {
    return fw::SaveSettingHKCU(kConnectionKey, OptionName(option), text);
}

std::optional<ProcessProxy> ProcessProxy::parse(const QString &proxyList, const QString &bypassList,
                                                int *errorCode) {
    ProcessProxy p;
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    for (const QString &entry : proxyList.split(separators, Qt::SkipEmptyParts)) {
        QString value = entry;
        const qsizetype eq = entry.indexOf(u'=');
        if (eq >= 0) value = entry.mid(eq + 1);
        if (value.contains(QLatin1String("://"))) value = value.mid(value.indexOf(QLatin1String("://")) + 3);
        if (!ParseHostPort(value) || (eq >= 0 && eq == 0)) {
            if (errorCode) *errorCode = 87; // ERROR_INVALID_PARAMETER
            return std::nullopt;
        }
        p.proxies << (eq >= 0 ? entry.left(eq).toLower() + u'=' + value : value);
    }
    if (p.proxies.isEmpty()) {
        if (errorCode) *errorCode = 87;
        return std::nullopt;
    }
    p.bypass = bypassList.split(separators, Qt::SkipEmptyParts);
    return p;
}

ProxyRoute ProcessProxy::route(const QUrl &url) const {
    const QString host = url.host();
    for (const QString &b : bypass) {
        if (b == QLatin1String("<local>") ? !host.contains(u'.') : WildcardMatch(host, b)) return {};
    }
    const QString scheme = url.scheme().toLower();
    for (const QString &p : proxies) {
        const qsizetype eq = p.indexOf(u'=');
        if (eq < 0 || p.left(eq) == scheme)
            if (const auto r = ParseHostPort(p.mid(eq + 1))) return *r;
    }
    return {};
}

std::optional<QString> ReadProxyScript(const QUrl &url) {
    if (url.isLocalFile()) {
        QFile f(url.toLocalFile());
        if (!f.open(QIODevice::ReadOnly) || f.size() > 1000000) return std::nullopt;
        return QString::fromUtf8(f.readAll());
    }
    net::HttpRequest request;
    request.url = url;
    request.timeoutMs = 10000;
    net::HttpClient client;
    const net::HttpReply reply = client.getBlocking(request);
    if (!reply.ok) return std::nullopt;
    return QString::fromUtf8(reply.body);
}

ProxySwitch::ProxySwitch(ConnectionStore &store, ScriptReader reader)
    : store_(store), reader_(reader ? std::move(reader) : ScriptReader(ReadProxyScript)) {}

bool ProxySwitch::SetProcessProxy(const QString &proxyList, const QString &bypassList, int *errorCode) {
    auto parsed = ProcessProxy::parse(proxyList, bypassList, errorCode);
    if (!parsed) return false;
    process_ = std::move(parsed);
    return true;
}

std::int32_t ProxySwitch::GetConnectedState(QString &connectionName) const {
    // The program's connection is its own settings: always there, always the LAN.
    connectionName = QStringLiteral("LAN");
    return INTERNET_CONNECTION_LAN;
}

bool ProxySwitch::ReadConnectionSettings() {
    ActiveConnection.clear();
    SavedConnectionFlags = 0;
    SavedAutoConfigURL.clear();
    const std::int32_t flags = GetConnectedState(ConnectionName);
    if (!(flags & (1 | INTERNET_CONNECTION_LAN))) return false;
    if (!(flags & INTERNET_CONNECTION_LAN)) ActiveConnection = ConnectionName;
    SavedConnectionFlags = store_.GetConnectionOptionLong(ActiveConnection, INTERNET_PER_CONN_FLAGS);
    SavedAutoConfigURL = store_.GetConnectionOptionString(ActiveConnection, INTERNET_PER_CONN_AUTOCONFIG_URL);
    return true;
}

void ProxySwitch::ApplyProxyScript(const QString &scriptAddress) {
    store_.SetConnectionOptionString(ActiveConnection, INTERNET_PER_CONN_AUTOCONFIG_URL, scriptAddress);
    store_.SetConnectionOptionLong(ActiveConnection, INTERNET_PER_CONN_FLAGS,
                                   SavedConnectionFlags | PROXY_TYPE_AUTO_PROXY_URL);
    settingsChanged();
}

void ProxySwitch::RestoreConnectionSettings() {
    store_.SetConnectionOptionString(ActiveConnection, INTERNET_PER_CONN_AUTOCONFIG_URL, SavedAutoConfigURL);
    store_.SetConnectionOptionLong(ActiveConnection, INTERNET_PER_CONN_FLAGS, SavedConnectionFlags);
    settingsChanged();
}

bool ProxySwitch::LoadSavedConnectionSettings() {
    SavedConnectionFlags = 0;
    SavedAutoConfigURL.clear();
    ActiveConnection =
        fw::GetSettingHKCU(kSavedKey, QStringLiteral("ConnectionName"), QStringLiteral("none")).toString();
    if (ActiveConnection == QLatin1String("none")) {
        ActiveConnection.clear();
        return false;
    }
    SavedConnectionFlags = fw::GetSettingHKCU(kSavedKey, QStringLiteral("ConnectionOptionFlag"), 0).toInt();
    SavedAutoConfigURL = fw::GetSettingHKCU(kSavedKey, QStringLiteral("AutoConfigURL"), QString()).toString();
    return true;
}

void ProxySwitch::SaveConnectionSettings() {
    fw::SaveSettingHKCU(kSavedKey, QStringLiteral("ConnectionName"), ActiveConnection);
    fw::SaveSettingHKCU(kSavedKey, QStringLiteral("ConnectionOptionFlag"), SavedConnectionFlags);
    fw::SaveSettingHKCU(kSavedKey, QStringLiteral("AutoConfigURL"), SavedAutoConfigURL);
}

void ProxySwitch::DeleteSavedConnectionSettings() {
    for (const char *name : {"ConnectionName", "ConnectionOptionFlag", "AutoConfigURL"})
        fw::SaveSettingHKCU(kSavedKey, QString::fromLatin1(name));
}

void ProxySwitch::settingsChanged() {
    ++generation_;
}

void ProxySwitch::route(const QUrl &url, QObject *context, std::function<void(const ProxyRoute &)> done) {
    if (process_) return done(process_->route(url));
    const std::int32_t flags = store_.GetConnectionOptionLong(ActiveConnection, INTERNET_PER_CONN_FLAGS);
    if (!(flags & PROXY_TYPE_AUTO_PROXY_URL)) return done({});
    const QString address =
        store_.GetConnectionOptionString(ActiveConnection, INTERNET_PER_CONN_AUTOCONFIG_URL);
    if (address.isEmpty()) return done({});
    if (!pac_) pac_ = std::make_unique<PacRunner>(reader_);
    pac_->route(address, generation_, url, context, std::move(done));
}

} // namespace webhost
