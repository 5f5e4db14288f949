#include "web-host/pac_script.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QJSEngine>
#include <QJSValue>
#include <QNetworkInterface>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace webhost {
namespace {

// The helper functions proxy scripts expect; dnsResolve and myIpAddress come from C++.
const char *const kPacHelpers = R"JS(
function isPlainHostName(host) { return host.indexOf('.') < 0; }
function dnsDomainIs(host, domain) {
  return host.length >= domain.length && host.substring(host.length - domain.length) == domain;
}
function localHostOrDomainIs(host, hostdom) {
  return host == hostdom || hostdom.lastIndexOf(host + '.', 0) == 0;
}
function isResolvable(host) { return __pac.dnsResolve(host) != ''; }
function dnsResolve(host) { var a = __pac.dnsResolve(host); return a == '' ? null : a; }
function myIpAddress() { return __pac.myIpAddress(); }
function dnsDomainLevels(host) { return host.split('.').length - 1; }
function convert_addr(ipchars) {
  var b = ipchars.split('.');
  return ((b[0] & 0xff) << 24) | ((b[1] & 0xff) << 16) | ((b[2] & 0xff) << 8) | (b[3] & 0xff);
}
function isInNet(ipaddr, pattern, maskstr) {
  var test = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/;
  if (!test.test(ipaddr)) { ipaddr = dnsResolve(ipaddr); if (ipaddr == null) return false; }
  var host = convert_addr(ipaddr), pat = convert_addr(pattern), mask = convert_addr(maskstr);
  return (host & mask) == (pat & mask);
}
function shExpMatch(url, pattern) {
  pattern = pattern.replace(/\./g, '\\.').replace(/\*/g, '.*').replace(/\?/g, '.');
  return new RegExp('^' + pattern + '$').test(url);
}
var __wdays = {SUN: 0, MON: 1, TUE: 2, WED: 3, THU: 4, FRI: 5, SAT: 6};
function weekdayRange(wd1, wd2, gmt) {
  var d = new Date(), today = (gmt == 'GMT') ? d.getUTCDay() : d.getDay();
  var a = __wdays[wd1], b = (wd2 in __wdays) ? __wdays[wd2] : a;
  return a <= b ? (today >= a && today <= b) : (today >= a || today <= b);
}
function timeRange() {
  var args = Array.prototype.slice.call(arguments), gmt = args[args.length - 1] == 'GMT';
  if (gmt) args.pop();
  var d = new Date(), h = gmt ? d.getUTCHours() : d.getHours();
  if (args.length == 1) return h == args[0];
  if (args.length == 2) return args[0] <= h && h < args[1];
  return true;
}
function dateRange() { return true; }
)JS";

class PacHost : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QString dnsResolve(const QString &host) const {
        const QHostAddress literal(host);
        if (!literal.isNull()) return literal.toString();
        const QHostInfo info = QHostInfo::fromName(host);
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
        return {};
    }
    Q_INVOKABLE QString myIpAddress() const {
        for (const QHostAddress &a : QNetworkInterface::allAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
        return QStringLiteral("127.0.0.1");
    }
};

} // namespace

// Interrupts the engine from its own thread when a run outlasts its limit: the engine checks
// the flag as it goes, also inside loops that never call out.
class PacWatchdog {
public:
    explicit PacWatchdog(QJSEngine *engine) : engine_(engine), thread_([this] { watch(); }) {}
    ~PacWatchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void arm(int ms) {
        std::lock_guard<std::mutex> lock(mutex_);
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        armed_ = true;
        fired_ = false;
        wake_.notify_all();
    }
    // True when the run was interrupted.
    bool disarm() {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
        wake_.notify_all();
        return fired_;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            if (!armed_) {
                wake_.wait(lock);
                continue;
            }
            wake_.wait_until(lock, deadline_);
            if (armed_ && !stop_ && std::chrono::steady_clock::now() >= deadline_) {
                engine_->setInterrupted(true);
                fired_ = true;
                armed_ = false;
            }
        }
    }

    QJSEngine *engine_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false, fired_ = false, stop_ = false;
    std::thread thread_;
};

std::optional<ProxyRoute> ParseHostPort(const QString &text) {
    const QString t = text.trimmed();
    const qsizetype colon = t.lastIndexOf(u':');
    if (colon <= 0) return std::nullopt;
    bool ok = false;
    const uint port = t.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) return std::nullopt;
    QString host = t.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    if (host.isEmpty() || host.contains(u' ') || host.contains(u'/')) return std::nullopt;
    return ProxyRoute{host, quint16(port)};
}

PacScript::PacScript() = default;
PacScript::~PacScript() {
    watchdog_.reset(); // before the engine it watches
}

QJSValue PacScript::limited(const std::function<QJSValue()> &run) {
    watchdog_->arm(kCallLimitMs);
    QJSValue result = run();
    timedOut_ = watchdog_->disarm();
    engine_->setInterrupted(false);
    return result;
}

bool PacScript::load(const QString &source) {
    watchdog_.reset();
    engine_ = std::make_unique<QJSEngine>();
    watchdog_ = std::make_unique<PacWatchdog>(engine_.get());
    engine_->globalObject().setProperty(QStringLiteral("__pac"), engine_->newQObject(new PacHost));
    engine_->evaluate(QString::fromUtf8(kPacHelpers));
    const QJSValue result = limited([&] { return engine_->evaluate(source); });
    loaded_ = !timedOut_ && !result.isError() &&
              engine_->globalObject().property(QStringLiteral("FindProxyForURL")).isCallable();
    return loaded_;
}

ProxyRoute PacScript::route(const QUrl &url) {
    timedOut_ = false;
    if (!loaded_) return {};
    QJSValue fn = engine_->globalObject().property(QStringLiteral("FindProxyForURL"));
    const QJSValue answer = limited([&] {
        return fn.call({QJSValue(url.toString(QUrl::FullyEncoded)), QJSValue(url.host())});
    });
    if (timedOut_ || answer.isError() || !answer.isString()) return {};
    for (const QString &entry : answer.toString().split(u';', Qt::SkipEmptyParts)) {
        const QStringList words = entry.simplified().split(u' ');
        const QString kind = words.value(0).toUpper();
        if (kind == QLatin1String("DIRECT")) return {};
        if ((kind == QLatin1String("PROXY") || kind == QLatin1String("HTTP")) && words.size() == 2)
            if (const auto r = ParseHostPort(words[1])) return *r;
    }
    return {};
}

} // namespace webhost

#include "pac_script.moc"
