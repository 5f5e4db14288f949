// frmMain's windows and pages as the desktop publisher shows them to other programs: the
// window, then its three browsers as "Internet Explorer_Server" children whose documents are
// the pages with their same-origin frames.
#include "web-host/host_window.h"

#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace webhost {
namespace {

const char *const kDocumentQuery = R"JS((function () {
  var frames = [];
  function walk(win, path) {
    for (var i = 0; i < win.frames.length; ++i) {
      var f = win.frames[i], p = path === '' ? String(i) : path + ',' + i, name = '', url = '', html = '';
      try { name = f.name; } catch (e) {}
      try {
        url = f.location.href;
        html = f.document.documentElement ? f.document.documentElement.outerHTML : '';
        frames.push([p, name, url, html]);
        walk(f, p);
      } catch (e) {
        try { var el = win.document.getElementsByTagName('iframe')[i]; if (el) url = el.src; } catch (e2) {}
        frames.push([p, name, url, '']);
      }
    }
  }
  walk(window, '');
  var root = document.documentElement;
  return [location.href, document.title, root ? root.outerHTML : '', frames];
})())JS";

QString JsString(const QString &text) {
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        if (c == u'\\' || c == u'\'') out += u'\\';
        if (c.unicode() < 0x20 || c == u'<')
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + u'\'';
}

} // namespace

int frmMain::browserIndexOfPath(const QString &path) const {
    for (int i = 0; i < kBrowserCount; ++i)
        if (path == QStringLiteral("1.%1").arg(i + 1)) return i;
    return -1;
}

QWebEngineView *frmMain::browserOfPath(const QString &path) const {
    const int i = browserIndexOfPath(path);
    return i < 0 ? nullptr : objBrowser[std::size_t(i)];
}

QList<desktop::PublishedWindow> frmMain::windows() {
    QList<desktop::PublishedWindow> out{{QStringLiteral("1"), QStringLiteral("frmMain"), windowTitle()}};
    for (int i = 0; i < kBrowserCount; ++i)
        out.append({QStringLiteral("1.%1").arg(i + 1), QStringLiteral("Internet Explorer_Server"),
                    QStringLiteral("Browser%1").arg(i)});
    return out;
}

// The page is read in its renderer, which a busy page or machine can hold for longer than a
// reader waits; a browser's own document is there at once. So when the fresh read is late, the
// last document read of the same page is answered, and the fresh one keeps it up to date.
void frmMain::document(const QString &path,
                       std::function<void(std::optional<desktop::PublishedDocument>)> done) {
    const int index = browserIndexOfPath(path);
    if (index < 0) {
        done(std::nullopt);
        return;
    }
    constexpr int kFreshReadMs = 100;
    auto pending = std::make_shared<std::function<void(std::optional<desktop::PublishedDocument>)>>(std::move(done));
    auto answer = [pending](std::optional<desktop::PublishedDocument> doc) {
        if (!*pending) return;
        const auto reply = std::move(*pending);
        *pending = nullptr;
        reply(std::move(doc));
    };
    QTimer::singleShot(kFreshReadMs, this, [this, index, answer] {
        if (lastDocument_[std::size_t(index)]) answer(*lastDocument_[std::size_t(index)]);
    });
    objBrowser[std::size_t(index)]->page()->runJavaScript(
        QString::fromUtf8(kDocumentQuery), QWebEngineScript::ApplicationWorld,
        [self = QPointer<frmMain>(this), index, answer](const QVariant &result) {
            const QVariantList r = result.toList();
            if (r.size() < 4) {
                answer(std::nullopt);
                return;
            }
            desktop::PublishedDocument doc{r[0].toString(), r[1].toString(), r[2].toString(), {}};
            for (const QVariant &f : r[3].toList()) {
                const QVariantList fr = f.toList();
                if (fr.size() == 4)
                    doc.frames.append(
                        {fr[0].toString(), fr[1].toString(), fr[2].toString(), fr[3].toString()});
            }
            if (self) self->lastDocument_[std::size_t(index)] = doc;
            answer(std::move(doc));
        });
}

bool frmMain::reload(const QString &path, const QString &framePath) {
    QWebEngineView *view = browserOfPath(path);
    const QString frame = FrameExpression(framePath);
    if (!view || frame.isEmpty()) return false;
    if (framePath.isEmpty())
        view->reload();
    else
        view->page()->runJavaScript(QStringLiteral("try { %1.location.reload(); } catch (e) {}").arg(frame),
                                    QWebEngineScript::ApplicationWorld);
    return true;
}

bool frmMain::click(const QString &path, const QString &framePath, const QString &element) {
    QWebEngineView *view = browserOfPath(path);
    const QString frame = FrameExpression(framePath);
    if (!view || frame.isEmpty() || element.isEmpty()) return false;
    view->page()->runJavaScript(
        QStringLiteral("try { var d = %1.document, id = %2, e = d.getElementById(id);"
                       " if (!e && /^[0-9]+$/.test(id)) e = d.body.getElementsByTagName('*')[Number(id)];"
                       " if (e) e.click(); } catch (x) {}")
            .arg(frame, JsString(element)),
        QWebEngineScript::ApplicationWorld);
    return true;
}

} // namespace webhost
