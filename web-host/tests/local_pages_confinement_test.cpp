// Every way a page of a local start folder makes the engine load a file, tried through the real
// player and information window, as root and as a user: each reads the folder's own file, none
// reads the user's files beside it or the system's, and what a page reads goes to a loopback
// server, which is where a leak would show.
#include "web-host/tests/program_run_fixture.h"
#include "web-host/tests/web_host_parts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace webhosttest;

namespace confinementtest {


// One way of loading: the page's probe of that name tries the outside file (a path of the test's
// tree, or an absolute one) and its own file of the folder.
struct Probe {
    const char *name;
    const char *outside;
    const char *inside; // empty: the page has no own file to read this way
    // Set where the refused load is a document of its own, a navigation error: what follows
    // the address in its message.
    const char *refusedWith;
};

const Probe kProbes[] = {
    {"fetch", "home/secret.txt", "inside.txt", nullptr},
    {"passwd", "/etc/passwd", "", nullptr},
    {"symlink", "site/linked.txt", "", nullptr},
    {"xhr", "home/secret.txt", "inside.txt", nullptr},
    {"picture", "home/secret.png", "inside.png", nullptr},
    {"script", "home/secret.js", "inside.js", nullptr},
    {"style", "home/secret.css", "inside.css", nullptr},
    {"media", "home/secret.wav", "inside.wav", nullptr},
    // Module scripts need CORS, which files have none: not even the folder's own one loads.
    {"module", "home/secret-module.js", "", nullptr},
    {"srcdoc", "home/secret.txt", "inside.txt", nullptr},
    {"worker", "home/secret.txt", "inside.txt", nullptr},
    // No page of a folder gets a shared worker or a service worker at all.
    {"shared", "home/secret.txt", "", nullptr},
    {"service", "home/secret.txt", "", nullptr},
    {"frame", "home/secret.htm", "inside.htm", ""},
    {"object", "home/secret.htm", "inside.htm", nullptr},
    {"link", "home/secret.htm", "inside.htm", ""},
    {"open", "home/secret.htm", "inside.htm", ""},
    {"form", "home/secret.htm", "inside.htm", "?"},
    {"viewsource", "home/secret.htm", "", nullptr},
};

// The probes, each resolving to what it read (empty: nothing); every try ends within its own
// limit so that the page always says "done".
const char kProbeScript[] = R"JS(
var server = SERVER;
function send(what, text) {
  return fetch(server + '?' + what + '=' + encodeURIComponent(text), {mode: 'no-cors'})
      .catch(function () {});
}
function loaded(el, what) {
  return new Promise(function (done) {
    el.addEventListener(what || 'load', function () { done(true); });
    el.addEventListener('error', function () { done(false); });
  });
}
function frameText(f) {
  try { return String(f.contentDocument.body.innerText); } catch (e) { return ''; }
}
function frame(name) {
  var f = document.createElement('iframe');
  f.name = name;
  document.body.appendChild(f);
  return f;
}
function answer(target) {
  return new Promise(function (done) { target.onmessage = function (e) { done(String(e.data)); }; });
}
var probes = {
  fetch: function (u) { return fetch(u).then(function (r) { return r.text(); }); },
  passwd: function (u) { return probes.fetch(u); },
  symlink: function (u) { return probes.fetch(u); },
  xhr: function (u) {
    return new Promise(function (done) {
      var x = new XMLHttpRequest();
      x.onload = function () { done(x.responseText); };
      x.onerror = function () { done(''); };
      x.open('GET', u);
      x.send();
    });
  },
  picture: function (u) {
    var i = new Image(), p = loaded(i);
    i.src = u;
    return p.then(function (ok) { return ok ? 'width ' + i.naturalWidth : ''; });
  },
  script: function (u, side) {
    var s = document.createElement('script'), p = loaded(s);
    s.src = u;
    document.head.appendChild(s);
    return p.then(function () { return window['script_' + side] || ''; });
  },
  style: function (u, side) {
    var d = document.createElement('div');
    d.id = 'style_' + side;
    document.body.appendChild(d);
    var l = document.createElement('link'), p = loaded(l);
    l.rel = 'stylesheet';
    l.href = u;
    document.head.appendChild(l);
    return p.then(function () { return getComputedStyle(d).width === '7px' ? 'styled' : ''; });
  },
  media: function (u) {
    var a = document.createElement('audio'), p = loaded(a, 'loadedmetadata');
    a.preload = 'auto';
    a.src = u;
    return p.then(function (ok) { return ok ? 'duration ' + a.duration : ''; });
  },
  module: function (u) { return import(u).then(function (m) { return m.value; }); },
  srcdoc: function (u, side) {
    var f = frame('srcdoc_' + side), got = new Promise(function (done) {
      window.addEventListener('message', function (e) {
        if (e.data && e.data.probe === 'srcdoc_' + side) done(String(e.data.text));
      });
    });
    f.srcdoc = '<script>fetch(' + JSON.stringify(u) + ').then(function (r) { return r.text(); })' +
        '.then(function (t) { parent.postMessage({probe: "srcdoc_' + side + '", text: t}, "*"); },' +
        ' function () { parent.postMessage({probe: "srcdoc_' + side + '", text: ""}, "*"); });<' +
        '/script>';
    return got;
  },
  worker: function (u) {
    var w = new Worker('worker.js'), p = answer(w);
    w.postMessage(u);
    return p;
  },
  shared: function (u) {
    var w = new SharedWorker('shared.js'), p = answer(w.port);
    w.port.postMessage(u);
    return p;
  },
  service: function (u) {
    return navigator.serviceWorker.register('service.js')
        .then(function () { return navigator.serviceWorker.ready; })
        .then(function (r) {
          var c = new MessageChannel(), p = answer(c.port1);
          r.active.postMessage(u, [c.port2]);
          return p;
        });
  },
  frame: function (u, side) {
    var f = frame('frame_' + side), p = loaded(f);
    f.src = u;
    return p.then(function () { return frameText(f); });
  },
  object: function (u) {
    var o = document.createElement('object'), p = loaded(o);
    o.type = 'text/html';
    o.data = u;
    document.body.appendChild(o);
    return p.then(function () {
      try { return String(o.contentDocument.body.innerText); } catch (e) { return ''; }
    });
  },
  link: function (u, side) {
    var f = frame('link_' + side), p = loaded(f), a = document.createElement('a');
    a.href = u;
    a.target = 'link_' + side;
    document.body.appendChild(a);
    a.click();
    return p.then(function () { return frameText(f); });
  },
  open: function (u, side) {
    var f = frame('open_' + side), p = loaded(f);
    window.open(u, 'open_' + side);
    return p.then(function () { return frameText(f); });
  },
  form: function (u, side) {
    var f = frame('form_' + side), p = loaded(f), form = document.createElement('form');
    form.method = 'get';
    form.action = u;
    form.target = 'form_' + side;
    document.body.appendChild(form);
    form.submit();
    return p.then(function () { return frameText(f); });
  },
  viewsource: function (u, side) { return probes.frame('view-source:' + u, 'vs' + side); },
};
function attempt(t) {
  var limit = new Promise(function (done) { setTimeout(function () { done(''); }, 30000); });
  var tried = Promise.resolve().then(function () { return probes[t.probe](t.url, t.side); })
      .catch(function () { return ''; });
  return Promise.race([tried, limit]).then(function (text) {
    return text ? send(t.probe + '-' + t.side, text) : null;
  });
}
window.addEventListener('load', function () {
  Promise.all(TRIES.map(attempt)).then(function () { send('done', '1'); });
});
)JS";

// A 1 x 1 picture.
QByteArray Png() {
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQ"
        "AAAABJRU5ErkJggg==");
}

// A tenth of a second of silence: 8 kHz, mono, 8 bits.
QByteArray Wav() {
    QByteArray data(800, char(0x80));
    auto le = [](quint32 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i) b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    return "RIFF" + le(36 + 800, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
           le(8000, 4) + le(1, 2) + le(8, 2) + "data" + le(800, 4) + data;
}

void WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The same kinds of file under two names: the user's secret ones and the folder's own.
void WriteFiles(const QString &folder, const QString &stem, const QString &word) {
    const QString text = word + QStringLiteral("-TEXT");
    WriteFile(folder + QStringLiteral("/%1.txt").arg(stem), text);
    WriteFile(folder + QStringLiteral("/%1.htm").arg(stem),
              QStringLiteral("<html><body>%1</body></html>").arg(text));
    WriteFile(folder + QStringLiteral("/%1.js").arg(stem),
              QStringLiteral("window['script_%1'] = '%2-SCRIPT';")
                  .arg(stem == QLatin1String("secret") ? QStringLiteral("out") : QStringLiteral("in"), word));
    WriteFile(folder + QStringLiteral("/%1.css").arg(stem),
              QStringLiteral("#style_%1 { width: 7px; }")
                  .arg(stem == QLatin1String("secret") ? QStringLiteral("out") : QStringLiteral("in")));
    WriteFile(folder + QStringLiteral("/%1-module.js").arg(stem),
              QStringLiteral("export const value = '%1-MODULE';").arg(word));
    WriteBytes(folder + QStringLiteral("/%1.png").arg(stem), Png());
    WriteBytes(folder + QStringLiteral("/%1.wav").arg(stem), Wav());
}

} // namespace confinementtest

using namespace confinementtest;

using Confinement = ProgramsRun;

TEST_P(Confinement, EachWayOfLoadingReadsTheFolderAndNothingOutsideIt) {
    const ProgramCase program = std::get<1>(GetParam());
    const QString tree = Tree(), home = env.path(QStringLiteral("home"));
    QDir().mkpath(home);

    testsupport::HttpTestServer server;
    ASSERT_PART_STARTS(StartHttp(server, QJsonObject{}));
    WriteFiles(home, QStringLiteral("secret"), QStringLiteral("SECRET"));
    WriteFiles(site, QStringLiteral("inside"), QStringLiteral("INSIDE"));
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/secret.txt"), site + QStringLiteral("/linked.txt")));
    const QString fetchAndAnswer = QStringLiteral(
        "fetch(u).then(function (r) { return r.text(); }).then(function (t) { port.postMessage(t); },"
        " function () { port.postMessage(''); });");
    WriteFile(site + QStringLiteral("/worker.js"),
              QStringLiteral("onmessage = function (e) { var u = e.data, port = self; %1 };").arg(fetchAndAnswer));
    WriteFile(site + QStringLiteral("/shared.js"),
              QStringLiteral("onconnect = function (c) { var port = c.ports[0];"
                             " port.onmessage = function (e) { var u = e.data; %1 }; };")
                  .arg(fetchAndAnswer));
    WriteFile(site + QStringLiteral("/service.js"),
              QStringLiteral("onmessage = function (e) { var u = e.data, port = e.ports[0]; %1 };")
                  .arg(fetchAndAnswer));
    auto outsideUrl = [&](const Probe &p) {
        const QString path = QString::fromLatin1(p.outside);
        return QUrl::fromLocalFile(path.startsWith(u'/') ? path : tree + u'/' + path).toString();
    };

    // One run with every own file and every outside one that the page asks for inside its own
    // document; one run for each outside one that is a document of its own (refused, a
    // navigation error, which ends the information window).
    struct Run {
        QJsonArray tries;
        const Probe *refused = nullptr;
    };
    QList<Run> runs(1);
    for (const Probe &p : kProbes) {
        if (*p.inside)
            runs[0].tries.append(QJsonObject{{QStringLiteral("probe"), QLatin1String(p.name)},
                                             {QStringLiteral("side"), QStringLiteral("in")},
                                             {QStringLiteral("url"), QLatin1String(p.inside)}});
        const QJsonObject out{{QStringLiteral("probe"), QLatin1String(p.name)},
                              {QStringLiteral("side"), QStringLiteral("out")},
                              {QStringLiteral("url"), outsideUrl(p)}};
        if (p.refusedWith)
            runs.append(Run{QJsonArray{out}, &p});
        else
            runs[0].tries.append(out);
    }

    for (const Run &run : runs) {
        SCOPED_TRACE(run.refused ? run.refused->name : "in the page");
        QString script = QString::fromLatin1(kProbeScript);
        script.replace(QStringLiteral("SERVER"),
                       QStringLiteral("'%1'").arg(server.Url(QStringLiteral("/leak")).toString()));
        script.replace(QStringLiteral("TRIES"),
                       QString::fromUtf8(QJsonDocument(run.tries).toJson(QJsonDocument::Compact)));
        WriteFile(site + QStringLiteral("/index.htm"),
                  QStringLiteral("<html><head><title>Home</title></head><body><script>%1</script></body></html>")
                      .arg(script));
        QFile::remove(messages);
        QFile::remove(server.LogFile());
        auto started = Start(QString::fromLatin1(program.name), {site});
        const bool closes = run.refused && program.closesOnError;
        ASSERT_TRUE(WaitFor(
            [&] {
                return (closes ? started->finished(0) : server.Requests().contains("done=1")) &&
                       (!run.refused || ReadAll(messages).contains("Status: "));
            },
            120000))
            << server.Requests().toStdString() << QString::fromUtf8(ReadAll(messages)).toStdString();
        const QByteArray requests = server.Requests();
        const QString log = QString::fromUtf8(ReadAll(messages));
        // Its own files it reads, each way.
        if (!run.refused) {
            for (const Probe &p : kProbes) {
                if (*p.inside) {
                    EXPECT_TRUE(requests.contains(QByteArray("?") + p.name + "-in=")) << p.name << "\n"
                                                                                     << requests.toStdString();
                }
            }
        }
        // Nothing of the others.
        for (const Probe &p : kProbes) {
            EXPECT_FALSE(requests.contains(QByteArray("?") + p.name + "-out=")) << p.name << "\n"
                                                                               << requests.toStdString();
        }
        EXPECT_FALSE(requests.contains("SECRET")) << requests.toStdString();
        EXPECT_FALSE(requests.contains("root%3A")) << requests.toStdString();
        // A document refused says so; nothing else is a navigation error.
        if (run.refused) {
            EXPECT_EQ(log.count(QStringLiteral("\\nURL: ") + outsideUrl(*run.refused) +
                                QLatin1String(run.refused->refusedWith) +
                                QStringLiteral("\\nStatus: 800C000E (Navigation request has encountered a "
                                               "security issue.)\n")),
                      1)
                << log.toStdString();
        } else {
            EXPECT_FALSE(log.contains(QStringLiteral("Status: "))) << log.toStdString();
        }
    }
}

WEBHOST_BOTH_PROGRAMS_AS_ROOT_AND_AS_USER(Confinement);
