#include "wmp-plugin/host/player_host.h"

#include "wmp-plugin/common/broadcast.h"

#include <QDebug>

namespace wmp {

namespace {
// Registration sends one signal per call (unregister, then register): those that come close
// together are taken as one.
constexpr int kReloadDelayMs = 500;
} // namespace

PlayerHost::PlayerHost(QDBusConnection bus, QObject *parent)
    : QObject(parent), bus_(bus), players_(bus), core_(PlayerCore::Create()), plugins_(core_.get()),
      window_(QStringLiteral("sonvale-player-host"), &windowSource_) {
    reload_.setSingleShot(true);
    reload_.setInterval(kReloadDelayMs);
    connect(&reload_, &QTimer::timeout, this, [this] {
        if (!running_) return;
        // An unregister whose register comes later (a slow machine) only lets the plug-ins go;
        // the register then loads them once, as when both came together.
        if (!PluginSet::AnyRegistered()) {
            plugins_.Release();
            return;
        }
        qInfo().noquote() << "sonvale-player-host: reloading plug-ins";
        plugins_.Release();
        plugins_.Load();
    });
    connect(&players_, &MprisPlayers::changed, this, &PlayerHost::playersChanged);
}

PlayerHost::~PlayerHost() {
    shutDown();
}

bool PlayerHost::start() {
    if (!bus_.isConnected()) return false;
    bus_.connect(QString(), kBroadcastPath, kBroadcastInterface, kPluginAddRemove, this,
                 SLOT(pluginAddRemove()));
    return players_.start();
}

void PlayerHost::shutDown() {
    reload_.stop();
    if (!running_) return;
    running_ = false;
    plugins_.Release();
    window_.stop();
    qInfo().noquote() << "sonvale-player-host: player window withdrawn";
}

void PlayerHost::pluginAddRemove() {
    reload_.start();
}

CoreView PlayerHost::viewOfFollowed() const {
    const MprisPlayer *p = players_.followed();
    if (!p) return {};
    return {p->state, MediaItemFromMetadata(p->metadata)};
}

void PlayerHost::playersChanged() {
    if (players_.count() == 0) {
        shutDown();
        return;
    }
    PlayerCore &core = PlayerCore::Of(core_);
    if (running_) {
        core.Update(viewOfFollowed());
        return;
    }
    running_ = true;
    core.Reset(viewOfFollowed());
    if (!window_.start(bus_))
        qWarning().noquote() << "sonvale-player-host: the player window cannot be shown";
    qInfo().noquote() << "sonvale-player-host: following" << players_.followed()->name;
    plugins_.Load();
}

} // namespace wmp
