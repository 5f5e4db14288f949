#include "web-host/page_scripts.h"

#include <QFile>

namespace webhost {
namespace {

// Shared by every script of our world in one frame: calls for the window wait in a queue
// until the channel is up. Frames have no channel; they hand their calls to the top document
// (same origin only) or, for failed frames, post them up the frame tree.
const char *const kFrameWatcher = R"JS(
(function (index) {
  var S = window.__sonvale = window.__sonvale || {queue: [], bridge: null};
  S.call = function (name, args) {
    if (S.bridge) S.bridge[name].apply(S.bridge, args); else S.queue.push([name, args]);
  };
  var isTop = window === window.top;
  var own = 'Browser' + index;
  if (isTop) window.name = own;
  // The page's own browser is found by the engine itself, for any page.
  var names = {Browser0: 1, Browser1: 1, Browser2: 1};
  delete names[own];
  function named(t) { return names.hasOwnProperty(String(t)); }

  // The engine's own page for a frame that could not be loaded: its error code goes to the
  // document that holds the frame.
  if (!isTop && location.protocol === 'chrome-error:') {
    var tries = 0;
    (function report() {
      var c = document.querySelector('.error-code');
      var code = c ? String(c.textContent).trim() : '';
      if (!code && ++tries < 60) { setTimeout(report, 50); return; }
      // The engine's error page is titled with the address that failed.
      try {
        window.parent.postMessage(
            {sonvaleFrameError: {name: String(window.name), code: code, url: String(document.title)}}, '*');
      }
      catch (x) {}
    })();
    return;
  }

  function toTop(kind, args) {
    if (isTop) { S.call(kind, args); return; }
    try {
      window.top.document.dispatchEvent(
          new CustomEvent('sonvale-relay', {detail: {kind: kind, args: args}}));
    } catch (x) {}
  }
  function baseTarget() {
    var b = document.querySelector('base[target]');
    return b ? String(b.getAttribute('target')) : '';
  }
  function send(target, method, url, enctype, fields) {
    toTop('navigate', [Number(target.charAt(7)), String(location.href), method, String(url), enctype, fields]);
  }

  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.ctrlKey || e.shiftKey || e.metaKey || e.altKey) return;
    var el = e.target;
    while (el && !(el.nodeType === 1 && (el.localName === 'a' || el.localName === 'area') &&
                   el.hasAttribute('href')))
      el = el.parentNode;
    if (!el) return;
    var t = el.getAttribute('target') || baseTarget();
    if (!named(t)) return;
    e.preventDefault();
    send(t, 'GET', el.href, '', []);
  }, false);

  // Text fields only: a form that sends a file is left to the engine.
  function formFields(form, submitter) {
    var fd = new FormData(form), out = [], file = false;
    if (submitter && submitter.name) fd.append(submitter.name, submitter.value);
    fd.forEach(function (v, k) {
      if (typeof v !== 'string') { if (v.size > 0) file = true; v = v.name; }
      out.push(String(k), String(v));
    });
    return file ? null : out;
  }
  function submitForm(form, submitter) {
    function pick(attr, prop) {
      return String(submitter && submitter.hasAttribute(attr) ? submitter[prop] : form[prop]);
    }
    var t = submitter && submitter.hasAttribute('formtarget') ? submitter.getAttribute('formtarget')
                                                              : form.getAttribute('target');
    if (!t) t = baseTarget();
    if (!named(t)) return false;
    var fields = formFields(form, submitter);
    if (fields === null) return false;
    send(t, pick('formmethod', 'method').toUpperCase(), pick('formaction', 'action'),
         pick('formenctype', 'enctype'), fields);
    return true;
  }
  window.addEventListener('submit', function (e) {
    var f = e.target;
    if (e.defaultPrevented || !f || f.localName !== 'form') return;
    if (submitForm(f, e.submitter || null)) e.preventDefault();
  }, false);
  document.addEventListener('sonvale-submit', function (e) {
    var f = e.target;
    if (f && f.localName === 'form') submitForm(f, null);
  }, true);
  document.addEventListener('sonvale-open', function (e) {
    var d = e.detail;
    if (!d || !named(d.target)) return;
    var url = 'about:blank';
    try { if (d.url) url = new URL(String(d.url), document.baseURI).href; } catch (x) { return; }
    send(String(d.target), 'GET', url, '', []);
  }, true);

  // A failed frame of this document, or one further down that a child frame passes on.
  window.addEventListener('message', function (e) {
    var d = e.data, info = null, i;
    if (!d || typeof d !== 'object') return;
    if (d.sonvaleFrameError) {
      var frames = document.querySelectorAll('iframe, frame');
      for (i = 0; i < frames.length; ++i) {
        if (frames[i].contentWindow === e.source) {
          var failed = String(d.sonvaleFrameError.url || '');
          if (!/^[a-z][a-z0-9+.-]*:/i.test(failed)) failed = String(frames[i].src || '');
          info = [String(d.sonvaleFrameError.name || frames[i].name || ''), failed,
                  String(d.sonvaleFrameError.code || '')];
          break;
        }
      }
    } else if (Array.isArray(d.sonvaleFrameErrorRelay) && d.sonvaleFrameErrorRelay.length === 3) {
      for (i = 0; i < window.frames.length; ++i)
        if (window.frames[i] === e.source) info = d.sonvaleFrameErrorRelay.map(String);
    }
    if (!info) return;
    if (isTop) S.call('frameFailed', info);
    else try { window.parent.postMessage({sonvaleFrameErrorRelay: info}, '*'); } catch (x) {}
  }, false);

  // A frame the engine refused to load at all (a local file in a page from the web, an
  // address it has no protocol for) shows no error page and stays blank: report it too.
  window.addEventListener('load', function () {
    var frames = document.querySelectorAll('iframe[src], frame[src]');
    for (var i = 0; i < frames.length; ++i) {
      var el = frames[i], url;
      try { url = new URL(el.getAttribute('src'), document.baseURI); } catch (x) { continue; }
      var scheme = url.protocol;
      var local = scheme === 'file:' && location.protocol !== 'file:';
      var known = /^(https?|file|about|data|blob|javascript):$/.test(scheme);
      if (!local && known) continue;
      var blank = false;
      try { blank = String(el.contentWindow.location.href) === 'about:blank'; } catch (x) {}
      if (!blank) continue;
      var info = [String(el.name || ''), String(url.href), local ? 'ERR_ACCESS_DENIED' : 'ERR_UNKNOWN_URL_SCHEME'];
      if (isTop) S.call('frameFailed', info);
      else try { window.parent.postMessage({sonvaleFrameErrorRelay: info}, '*'); } catch (x) {}
    }
  }, false);

  // Where this window lies in the frame tree ("0,1"; "" for the top), as the window counts.
  function pathOf(win) {
    var parts = [];
    try {
      while (win !== win.top) {
        var p = win.parent, k = -1;
        for (var i = 0; i < p.frames.length; ++i) if (p.frames[i] === win) { k = i; break; }
        if (k < 0) return null;
        parts.unshift(String(k));
        win = p;
      }
    } catch (x) { return null; }
    return parts.join(',');
  }
  // Frames that load again once their document is complete (the first ones come with it).
  var complete = false;
  window.addEventListener('load', function () { complete = true; }, false);
  document.addEventListener('load', function (e) {
    var el = e.target;
    if (!complete || !el || (el.localName !== 'iframe' && el.localName !== 'frame')) return;
    var here = isTop ? '' : pathOf(window);
    if (here === null) return;
    for (var i = 0; i < window.frames.length; ++i)
      if (window.frames[i] === el.contentWindow) {
        toTop('frameLoaded', [here === '' ? String(i) : here + ',' + i]);
        return;
      }
  }, true);

  if (!isTop) return;
  document.addEventListener('sonvale-relay', function (e) {
    var d = e.detail;
    if (d && (d.kind === 'navigate' || d.kind === 'frameFailed' || d.kind === 'frameLoaded') &&
        Array.isArray(d.args))
      S.call(d.kind, d.args);
  }, false);
})(%1);
)JS";

const char *const kPageTargets = R"JS(
(function (own) {
  var names = /^Browser[0-2]$/, open = window.open, submit = HTMLFormElement.prototype.submit;
  window.open = function (url, target) {
    if (typeof target === 'string' && names.test(target) && target !== own) {
      document.dispatchEvent(new CustomEvent('sonvale-open', {detail: {
          target: target, url: url === undefined || url === null ? '' : String(url)}}));
      return null;
    }
    return open.apply(this, arguments);
  };
  HTMLFormElement.prototype.submit = function () {
    var b = document.querySelector('base[target]');
    var t = this.getAttribute('target') || (b ? b.getAttribute('target') : '');
    if (names.test(t) && t !== own) { this.dispatchEvent(new CustomEvent('sonvale-submit')); return; }
    return submit.apply(this, arguments);
  };
})('Browser%1');
)JS";

const char *const kChannel = R"JS(
(function () {
  var S = window.__sonvale;
  if (!S || typeof qt === 'undefined' || !qt.webChannelTransport) return;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    S.bridge = channel.objects.sonvaleBridge;
    var q = S.queue;
    S.queue = [];
    q.forEach(function (c) { S.call(c[0], c[1]); });
  });
})();
)JS";

// The only way page script reaches host code: the parameter field's change handler, which is
// the forwarder (raised by the user's edit, by a change event, or called by page script); a
// value only set raises nothing. The handler is compiled in the page's own world, so page
// script sees and calls it; it only asks this world to read the two fields.
const char *const kBridgeFields = R"JS(
(function () {
  var S = window.__sonvale;
  if (!S) return;
  function field(n) {
    return document.getElementById(n) || document.getElementsByName(n)[0] || null;
  }
  document.addEventListener('sonvale-param', function () {
    var param = field('Pellisto_Param');
    if (!param) return;
    var proc = field('Pellisto_Proc');
    S.call('paramChanged', [proc ? String(proc.value) : '', String(param.value)]);
  }, false);
  var param = field('Pellisto_Param');
  if (param)
    param.setAttribute('onchange', "this.ownerDocument.dispatchEvent(new CustomEvent('sonvale-param'))");
})();
)JS";

QString WebChannelLibrary() {
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString FrameWatcherScript(int index) {
    return QString::fromUtf8(kFrameWatcher).arg(index);
}

QString PageTargetsScript(int index) {
    return QString::fromUtf8(kPageTargets).arg(index);
}

QString ChannelScript(bool watchBridgeFields) {
    QString source = WebChannelLibrary() + QString::fromUtf8(kChannel);
    if (watchBridgeFields) source += QString::fromUtf8(kBridgeFields);
    return source;
}

} // namespace webhost
