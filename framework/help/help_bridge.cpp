#include "framework/help/help_bridge.h"

#include <QFile>

namespace fw::help {

namespace {

// Collects the page's INPUT and A elements, asks the window how to bind each one and ties
// the clicks of bound elements to it. Runs in the bridge's own world: the DOM is shared with
// the page, its scripts are not.
const char kBind[] = R"JS(
(function () {
  if (typeof qt === 'undefined' || !qt.webChannelTransport || !document.body) return;
  function attr(el, n) { return el.hasAttribute(n) ? el.getAttribute(n) : null; }
  function describe(el) {
    return { tag: el.tagName, name: attr(el, 'name') || '',
             type: el.tagName === 'INPUT' ? String(el.type || '') : '',
             command: attr(el, 'command'), form: attr(el, 'form'), index: attr(el, 'index'),
             checked: !!el.checked };
  }
  function meta(n) {
    var m = document.getElementsByTagName('meta');
    for (var i = 0; i < m.length; ++i)
      if (m[i].getAttribute('name') === n || m[i].id === n) return m[i].getAttribute('content') || '';
    return null;
  }
  new QWebChannel(qt.webChannelTransport, function (channel) {
    var host = channel.objects.sonvaleHelp;
    var all = document.body.getElementsByTagName('*');
    var els = [], list = [];
    for (var i = 0; i < all.length; ++i) {
      var t = all[i].tagName;
      if (t === 'INPUT' || t === 'A') { els.push(all[i]); list.push(describe(all[i])); }
    }
    host.pageReady(meta('version'), meta('baseform'), list, function (answer) {
      if (!answer) return;
      answer.forEach(function (b, i) {
        var el = els[i];
        if (!el || !b) return;
        if (b.addClickCommand) el.setAttribute('command', 'click');
        if (b.mirror) { el.checked = !!b.checked; el.disabled = !!b.disabled; }
        // The element as it was bound: a script that renames it or changes its command later
        // does not choose what the click does; only its ticked state is read at the click.
        var bound = describe(el);
        function as() { var d = {}; for (var k in bound) d[k] = bound[k]; d.checked = !!el.checked; return d; }
        if (b.handler === 1)
          el.addEventListener('click', function () { host.dispatchControl(as()); });
        else if (b.handler === 2)
          el.addEventListener('click', function () { host.dispatchCommand(as()); });
      });
    });
  });
})();
)JS";

} // namespace

QString BridgeScript() {
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString script;
    if (channelJs.open(QIODevice::ReadOnly)) script = QString::fromUtf8(channelJs.readAll());
    return script + QString::fromUtf8(kBind);
}

} // namespace fw::help
