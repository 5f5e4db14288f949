#include "wmp-plugin/tests/host/host_world.h"

#include "platform/desktop/desktop_bus_reader.h"
#include "platform/registry/registry.h"

#include <QDeadlineTimer>
#include <QTest>

namespace wmptest {

namespace {
const QString kDataKey =
    QStringLiteral("Software\\Microsoft\\MediaPlayer\\UIPlugins\\{4DB2DDEA-226A-4791-9F22-D293B7105258}");
}

FakePlayer::FakePlayer(const QProcessEnvironment &env, const QString &name, const QStringList &extra) {
    p_.setProcessEnvironment(env);
    p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p_.start(QStringLiteral(SONVALE_FAKE_PLAYER), QStringList{name} + extra);
    ready_ = p_.waitForStarted(5000) && waitFor("ready");
}

FakePlayer::~FakePlayer() {
    quit();
}

bool FakePlayer::waitFor(const QByteArray &word) {
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        while (p_.canReadLine())
            if (p_.readLine().trimmed() == word) return true;
        if (!p_.waitForReadyRead(int(deadline.remainingTime()))) return false;
    }
    return false;
}

bool FakePlayer::send(const QString &command) {
    p_.write(command.toUtf8() + '\n');
    return waitFor("ok");
}

void FakePlayer::quit() {
    if (p_.state() == QProcess::NotRunning) return;
    p_.write("quit\n");
    if (!p_.waitForFinished(3000)) {
        p_.kill();
        p_.waitForFinished(3000);
    }
}

HostWorld::HostWorld() = default;

HostWorld::~HostWorld() {
    stopHost();
    qunsetenv("SONVALE_REGISTRY_DIR");
}

bool HostWorld::setUp(QString *whyNot) {
    if (!bus.start(whyNot)) return false;
    qputenv("SONVALE_REGISTRY_DIR", QFile::encodeName(registry.path()));
    if (regsvr({QStringLiteral("/s"), QStringLiteral(SONVALE_PLUGIN)}) != 0) {
        *whyNot = QStringLiteral("the plug-in cannot be registered");
        return false;
    }
    return true;
}

QProcessEnvironment HostWorld::environment() const {
    QProcessEnvironment env = bus.environment();
    env.insert(QStringLiteral("SONVALE_REGISTRY_DIR"), registry.path());
    return env;
}

bool HostWorld::startHost() {
    host_ = std::make_unique<QProcess>();
    host_->setProcessEnvironment(environment());
    host_->start(QStringLiteral(SONVALE_PLAYER_HOST), {});
    if (!host_->waitForStarted(5000)) return false;
    const QDeadlineTimer deadline(10000);
    while (!hostLog().contains(QStringLiteral("ready")))
        if (deadline.hasExpired() ||
            (!host_->waitForReadyRead(200) && host_->state() == QProcess::NotRunning))
            return false;
    return true;
}

void HostWorld::stopHost() {
    if (!host_ || host_->state() == QProcess::NotRunning) return;
    host_->terminate();
    if (!host_->waitForFinished(5000)) {
        host_->kill();
        host_->waitForFinished(3000);
    }
    hostLog();
}

QString HostWorld::hostLog() {
    if (host_) log_ += QString::fromLocal8Bit(host_->readAllStandardError());
    return log_;
}

std::unique_ptr<FakePlayer> HostWorld::player(const QString &name, const QStringList &extra) {
    return std::make_unique<FakePlayer>(environment(), name, extra);
}

bool HostWorld::hostRunning() const {
    return host_ && host_->state() == QProcess::Running;
}

int HostWorld::regsvr(const QStringList &args) {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(SONVALE_REGSVR), args);
    return p.waitForFinished(30000) ? p.exitCode() : -1;
}

QString HostWorld::value(const QString &name) const {
    const auto v = reg::QueryValue(reg::Hive::CurrentUser, kDataKey, name);
    return v ? v->text : QStringLiteral("<missing>");
}

bool HostWorld::waitForValue(const QString &name, const QString &text, int ms) const {
    return QTest::qWaitFor([&] { return value(name) == text; }, ms);
}

bool HostWorld::playerWindowShown() {
    const desktop::DesktopBusReader reader(bus.connect(QStringLiteral("host-world")));
    for (const QString &peer : reader.peers())
        if (const auto windows = reader.windows(peer))
            for (const desktop::PublishedWindow &w : *windows)
                if (w.className == QLatin1String("WMPlayerApp") &&
                    w.text == QLatin1String("Windows Media Player"))
                    return true;
    return false;
}

} // namespace wmptest
