// The recorder in the notification area: the icon (added when a notification area is there,
// also one that appears after the start), what activating it does, and the tray menu; and the
// multimedia timer's event.
#include "base/clock.h"
#include "framework/forms/vb_controls.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/icons.h"
#include "recorder/ui/plain_tool_tip.h"
#include "recorder/ui/skip_failure.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QWindow>

namespace rec {

using namespace fw::forms;

namespace {

const QString kTrayTip = QStringLiteral("Sonvale by Bremwick");
constexpr int kTrayWatchMs = 5000;

// Trays of the desktop bus report an activation, never a double click; only the X11 tray
// that Qt uses without that bus's watcher tells double clicks apart.
bool TrayReportsActivationsOnly() {
    if (QGuiApplication::platformName() != u"xcb") return true;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

} // namespace

void frmMain::BuildTrayMenu() {
    mnuTaskbar = Named(new QMenu(this), QStringLiteral("mnuTaskbar"));
    SetFormLocKey(mnuTaskbar, 0);
    const struct {
        int index;
        int key;
        const char16_t *caption;
    } items[] = {{10, 3010, u"Restore"}, {15, 3015, u"Quick buttons"},
                 {19, 0, u"-"},          {20, 3020, u"Quick recording"},
                 {30, 0, u"-"},          {90, 3090, u"Quit"}};
    for (const auto &item : items) {
        QAction *a =
            item.key ? mnuTaskbar->addAction(QString::fromUtf16(item.caption)) : mnuTaskbar->addSeparator();
        Named(a, QStringLiteral("mnuTaskbarItem"), item.index);
        if (item.key) SetFormLocKey(a, item.key);
        const int index = item.index;
        connect(a, &QAction::triggered, this, [this, index] { mnuTaskbarItem_Click(index); });
    }
}

QAction *frmMain::mnuTaskbarItem(int Index) const {
    for (QAction *a : mnuTaskbar->actions())
        if (IndexOf(a) == Index) return a;
    return nullptr;
}

void frmMain::AddTrayIcon() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a notification area the window stays on the task bar; one that comes later
        // gets the icon.
        if (trayWatchDue_ < 0) trayWatchDue_ = base::clock().monotonicMs() + kTrayWatchMs;
        return;
    }
    trayWatchDue_ = -1;
    if (TrayTip.isEmpty()) TrayTip = kTrayTip.left(63);
    TrayTriggerOnly = TrayReportsActivationsOnly();
    TrayIcon = new QSystemTrayIcon(icons::ProgramIcon(0), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(PlainToolTip(TrayTip));
    TrayIcon->setContextMenu(mnuTaskbar);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, &frmMain::TrayIcon_Activated);
    TrayIcon->show();
}

// The look shares the supervisor's tick instead of waking the program on its own.
void frmMain::WatchForTray() {
    const std::int64_t now = base::clock().monotonicMs();
    if (trayWatchDue_ < 0 || now < trayWatchDue_) return;
    trayWatchDue_ = now + kTrayWatchMs;
    if (!IsLoaded() || IsUnloading() || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    AddTrayIcon();
}

void frmMain::TrayIcon_Activated(QSystemTrayIcon::ActivationReason reason) {
    // The context menu opens by itself; single clicks do nothing where double clicks exist.
    if (reason == QSystemTrayIcon::DoubleClick || (reason == QSystemTrayIcon::Trigger && TrayTriggerOnly))
        RestoreFromTray();
}

void frmMain::RestoreFromTray() {
    // Set on the native window even where it has not moved: that marks the place as the
    // program's own, which the window manager keeps when it maps the window again.
    if (isHidden() && trayPlace_ && windowHandle()) windowHandle()->setPosition(*trayPlace_);
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    raise();
    activateWindow();
}

void frmMain::mnuTaskbarItem_Click(int Index) {
    SkipFailure([&] {
        switch (Index) {
        case 10:
            RestoreFromTray();
            break;
        case 15:
            SetCheckValue(chkQuickButtons, CheckValue(chkQuickButtons) == 0 ? 1 : 0);
            break;
        case 20:
            cmdQuickRecord_Click();
            break;
        case 90:
            // The normal close request, once the menu's handler has returned; it may be
            // postponed to the end of the song.
            QMetaObject::invokeMethod(
                this, [this] { Unload(vbFormControlMenu); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    });
}

void frmMain::mmTimer_Timer(std::int32_t) {
    port_.PollWaveInBuffers();
}

} // namespace rec
