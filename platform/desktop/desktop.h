#pragma once
// The desktop the web-page provider searches: the program's own windows first, then either
// the fixture folder named by SONVALE_DESKTOP or, on the session bus, the peers of
// org.sonvale.Desktop1 and the media players. Without a bus there are no outside windows.
#include "platform/desktop/bus_windows.h"
#include "platform/desktop/window_source.h"
#include "platform/desktop/window_tree.h"
#include <QDBusConnection>
#include <QHash>
#include <optional>

namespace desktop {

class Desktop : public WindowTree {
public:
    // fixtureFolder non-empty: that folder stands for every outside window; otherwise bus
    // (when connected) gives them.
    Desktop(QList<WindowSource *> ownWindows, QString fixtureFolder, std::optional<QDBusConnection> bus);
    // From the environment: SONVALE_DESKTOP, else the session bus.
    static std::unique_ptr<Desktop> FromEnvironment(QList<WindowSource *> ownWindows);
    ~Desktop() override;
    // The program's own windows, searched before every other.
    void AddOwnWindows(WindowSource *source) { own_ << source; }
    void RemoveOwnWindows(WindowSource *source) { own_.removeAll(source); }

    void refresh() override;
    QList<WindowHandle> topLevelWindows() const override { return tops_; }
    QList<WindowHandle> children(WindowHandle window) const override;
    QString className(WindowHandle window) const override;
    QString text(WindowHandle window) const override;
    std::shared_ptr<const html::Document> document(WindowHandle window) override;

private:
    struct Window {
        WindowSource *source = nullptr;
        QString path, className, text;
        QList<WindowHandle> children;
        bool documentRead = false;
        std::shared_ptr<const html::Document> doc;
    };
    void addSource(WindowSource *source);

    QList<WindowSource *> own_;
    QString fixtureFolder_;
    std::optional<QDBusConnection> bus_;
    std::unique_ptr<WindowSource> fixture_;
    std::vector<std::unique_ptr<WindowSource>> busSources_; // of the last refresh
    SnapshotCache cache_;
    LastAnswers last_;
    static constexpr int kPollMs = 2 * kReplyTimeoutMs;
    QDeadlineTimer poll_;
    std::optional<BusRound> documents_; // the page calls of the last refresh
    QHash<WindowHandle, Window> windows_;
    QList<WindowHandle> tops_;
    WindowHandle next_ = 1;
};

} // namespace desktop
