#pragma once
// The host that stands in for the media player: while at least one desktop player is on
// the bus it shows the player window on the desktop interface and runs the registered
// background plug-ins on a core that follows one of those players.
#include "platform/desktop/desktop_publisher.h"
#include "wmp-plugin/host/mpris_players.h"
#include "wmp-plugin/host/player_core.h"
#include "wmp-plugin/host/plugin_set.h"

#include <QTimer>

namespace wmp {

inline const QString kPlayerWindowClass = QStringLiteral("WMPlayerApp");
inline const QString kPlayerWindowText = QStringLiteral("Windows Media Player");

// The one window the host shows: the player's main window, without a document.
class PlayerWindowSource : public desktop::DocumentSource {
public:
    QList<desktop::PublishedWindow> windows() override {
        return {{QStringLiteral("1"), kPlayerWindowClass, kPlayerWindowText}};
    }
    void document(const QString &,
                  std::function<void(std::optional<desktop::PublishedDocument>)> done) override {
        done(std::nullopt);
    }
    bool reload(const QString &, const QString &) override { return false; }
    bool click(const QString &, const QString &, const QString &) override { return false; }
};

class PlayerHost : public QObject {
    Q_OBJECT
public:
    explicit PlayerHost(QDBusConnection bus, QObject *parent = nullptr);
    ~PlayerHost() override;
    bool start();
    // Releases the plug-ins and withdraws the window.
    void shutDown();

private Q_SLOTS:
    void pluginAddRemove();

private:
    void playersChanged();
    CoreView viewOfFollowed() const;

    QDBusConnection bus_;
    MprisPlayers players_;
    com::ComPtr<com::IWMPCore> core_;
    PluginSet plugins_;
    PlayerWindowSource windowSource_;
    desktop::DesktopPublisher window_;
    QTimer reload_;
    bool running_ = false;
};

} // namespace wmp
