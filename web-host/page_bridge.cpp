#include "web-host/page_bridge.h"

#include "web-host/page_scripts.h"

#include <QPointer>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace webhost {
namespace {

QWebEngineScript MakeScript(const QString &name, quint32 world, QWebEngineScript::InjectionPoint point,
                            bool subFrames, const QString &source) {
    QWebEngineScript script;
    script.setName(name);
    script.setWorldId(world);
    script.setInjectionPoint(point);
    script.setRunsOnSubFrames(subFrames);
    script.setSourceCode(source);
    return script;
}

// Runs f from the event loop, after the web engine's current work.
void Later(QObject *context, std::function<void()> f) {
    QTimer::singleShot(0, context, std::move(f));
}

} // namespace

PageBridge::PageBridge(QWebEnginePage *page, int index, bool watchBridgeFields, Handlers handlers)
    : QObject(page), handlers_(std::move(handlers)) {
    auto *channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("sonvaleBridge"), this);
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    page->scripts().insert(MakeScript(QStringLiteral("sonvale-frames"), QWebEngineScript::ApplicationWorld,
                                      QWebEngineScript::DocumentCreation, true, FrameWatcherScript(index)));
    page->scripts().insert(MakeScript(QStringLiteral("sonvale-targets"), QWebEngineScript::MainWorld,
                                      QWebEngineScript::DocumentCreation, true, PageTargetsScript(index)));
    page->scripts().insert(MakeScript(QStringLiteral("sonvale-bridge"), QWebEngineScript::ApplicationWorld,
                                      QWebEngineScript::DocumentReady, false,
                                      ChannelScript(watchBridgeFields)));
}

void PageBridge::paramChanged(const QString &proc, const QString &param) {
    if (handlers_.paramChanged) Later(this, [this, proc, param] { handlers_.paramChanged(proc, param); });
}

void PageBridge::navigate(int target, const QString &from, const QString &method, const QString &url,
                          const QString &enctype, const QVariantList &fields) {
    NamedNavigation n{target, from, method, url, enctype, {}};
    for (const QVariant &v : fields) n.fields << v.toString();
    if (handlers_.navigate) Later(this, [this, n] { handlers_.navigate(n); });
}

void PageBridge::frameFailed(const QString &frameName, const QString &url, const QString &errorCode) {
    if (handlers_.frameFailed)
        Later(this, [this, frameName, url, errorCode] { handlers_.frameFailed(frameName, url, errorCode); });
}

void PageBridge::frameLoaded(const QString &framePath) {
    if (handlers_.frameLoaded) Later(this, [this, framePath] { handlers_.frameLoaded(framePath); });
}

} // namespace webhost
