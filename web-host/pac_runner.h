#pragma once
// Runs the connection's proxy script on a thread of its own, so a slow or endless script never
// holds the window: each address is answered later, in the caller's thread. A call that
// outlasts the script's limit goes direct and the log says so; the script then counts as
// failed for the rest of that page's load.
#include "web-host/pac_script.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

namespace webhost {

class PacRunner : public QObject {
    Q_OBJECT
public:
    // Reads a proxy script's text (on the runner's thread); nullopt when it cannot be read.
    using Reader = std::function<std::optional<QString>(const QUrl &url)>;
    using Done = std::function<void(const ProxyRoute &route)>;

    explicit PacRunner(Reader reader, QObject *parent = nullptr);
    ~PacRunner() override;

    // The route for url by the script at scriptAddress, given to done in this thread unless
    // context is gone by then. A new generation reads the script again.
    void route(const QString &scriptAddress, int generation, const QUrl &url, QObject *context, Done done);
    // A new page begins to load: a script that ran out of its limit is tried again from the
    // page's own request on (a late request of the page before, its icon, still goes direct
    // at once). Until then it counts as failed, and every request goes direct at once.
    void newLoad(const QUrl &page);

private:
    struct State;
    QThread thread_;
    QObject *worker_ = nullptr;
    std::shared_ptr<State> state_;
};

} // namespace webhost
