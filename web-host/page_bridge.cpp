#include "web-host/page_bridge.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace webhost {
namespace {

const char *const kWatcher = R"JS(
(function () {
  if (typeof qt === 'undefined' || !qt.webChannelTransport) return;
  function field(n) {
    return document.getElementById(n) || document.getElementsByName(n)[0] || null;
  }
  var bridge = null, queue = [];
  function report(param) {
    var proc = field('Pellisto_Proc');
    var call = [proc ? String(proc.value) : '', String(param.value)];
    if (bridge) bridge.paramChanged(call[0], call[1]); else queue.push(call);
  }
  var first = field('Pellisto_Param');
  var last = first ? String(first.value) : null;
  document.addEventListener('change', function (e) {
    var t = e.target;
    if (t && (t.id === 'Pellisto_Param' || t.name === 'Pellisto_Param')) {
      last = String(t.value);
      report(t);
    }
  }, true);
  // Page script that only sets the value raises no event: notice it all the same.
  setInterval(function () {
    var p = field('Pellisto_Param');
    if (!p) { last = null; return; }
    var v = String(p.value);
    if (last !== null && v !== last) report(p);
    last = v;
  }, 100);
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.sonvaleBridge;
    queue.forEach(function (c) { bridge.paramChanged(c[0], c[1]); });
    queue = [];
  });
})();
)JS";

QString ChannelScript() {
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

PageBridge::PageBridge(QWebEnginePage *page, Handler handler) : QObject(page), handler_(std::move(handler)) {
    auto *channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("sonvaleBridge"), this);
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    QWebEngineScript script;
    script.setName(QStringLiteral("sonvale-bridge"));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(ChannelScript() + QString::fromUtf8(kWatcher));
    page->scripts().insert(script);
}

void PageBridge::paramChanged(const QString &proc, const QString &param) {
    if (handler_) handler_(proc, param);
}

} // namespace webhost
