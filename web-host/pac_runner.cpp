#include "web-host/pac_runner.h"

#include <QDebug>

namespace webhost {

// Touched only on the runner's thread.
struct PacRunner::State {
    Reader reader;
    QString address;
    int generation = -1;
    std::unique_ptr<PacScript> script;
    bool failed = false; // ran out of its limit during this page's load
    QUrl nextPage;       // a page whose load began: its own request tries the script again
};

namespace {

// The request the forwarder sees for a page: the page's address, or for https the tunnel to
// its host.
bool RequestOfPage(const QUrl &request, const QUrl &page) {
    const QUrl::FormattingOptions plain = QUrl::RemoveFragment | QUrl::RemoveUserInfo;
    if (page.scheme() == QLatin1String("https"))
        return request.scheme() == page.scheme() && request.host() == page.host() &&
               request.port(443) == page.port(443);
    return request.adjusted(plain) == page.adjusted(plain);
}

} // namespace

PacRunner::PacRunner(Reader reader, QObject *parent) : QObject(parent), state_(std::make_shared<State>()) {
    state_->reader = std::move(reader);
    thread_.setObjectName(QStringLiteral("proxy script"));
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

PacRunner::~PacRunner() {
    // The script engine goes on the thread it was made on.
    QMetaObject::invokeMethod(
        worker_, [state = state_] { state->script.reset(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void PacRunner::newLoad(const QUrl &page) {
    QMetaObject::invokeMethod(
        worker_, [state = state_, page] { state->nextPage = page; }, Qt::QueuedConnection);
}

void PacRunner::route(const QString &scriptAddress, int generation, const QUrl &url, QObject *context,
                      Done done) {
    QPointer<QObject> target(context);
    QMetaObject::invokeMethod(
        worker_,
        [state = state_, scriptAddress, generation, url, target, runner = this, done] {
            if (!state->script || state->address != scriptAddress || state->generation != generation) {
                state->address = scriptAddress;
                state->generation = generation;
                state->script = std::make_unique<PacScript>();
                state->failed = false;
                const auto source = state->reader ? state->reader(QUrl(scriptAddress)) : std::nullopt;
                if (source) {
                    state->script->load(*source);
                    if (state->script->timedOut())
                        qWarning().noquote()
                            << "Proxy script" << scriptAddress << "did not finish loading within"
                            << PacScript::kCallLimitMs << "ms; requests go direct";
                }
            }
            if (state->nextPage.isValid() && RequestOfPage(url, state->nextPage)) {
                state->nextPage = QUrl();
                state->failed = false;
            }
            ProxyRoute route;
            if (!state->failed) {
                route = state->script->route(url);
                if (state->script->timedOut()) {
                    state->failed = true;
                    qWarning().noquote()
                        << "Proxy script" << scriptAddress << ": FindProxyForURL gave no answer within"
                        << PacScript::kCallLimitMs << "ms, so"
                        << url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)
                        << "goes direct, and so does every request after it until the next page";
                }
            }
            // The runner outlives this call: its end waits for the thread.
            QMetaObject::invokeMethod(
                runner,
                [target, done, route] {
                    if (target) done(route);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace webhost
