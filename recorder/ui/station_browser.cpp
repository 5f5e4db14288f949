#include "recorder/ui/station_browser.h"

#include "framework/web_engine_start.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QWidget>

#ifdef SONVALE_HAVE_WEBENGINE
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#endif

namespace rec {

namespace {

constexpr int kSnapshotIntervalMs = 1000;

// Runs in the browser's own script world, out of the page scripts' reach: the document, and
// the documents of its same-origin frames (others give no HTML).
const char kSnapshotScript[] = R"((function () {
  var out = [];
  function frames(doc, prefix, depth) {
    var els = doc.querySelectorAll('iframe,frame');
    for (var i = 0; i < els.length; i++) {
      var el = els[i], path = prefix === '' ? String(i) : prefix + ',' + i, sub = null, html = '', url = el.src || '';
      try { sub = el.contentDocument; } catch (e) { sub = null; }
      if (sub && sub.documentElement) { html = sub.documentElement.outerHTML; url = sub.URL || url; }
      out.push({path: path, name: el.name || '', url: url, html: html});
      if (sub && sub.documentElement && depth < 8) frames(sub, path, depth + 1);
    }
  }
  frames(document, '', 1);
  return {url: location.href, title: document.title,
          html: document.documentElement ? document.documentElement.outerHTML : '', frames: out};
})())";

// The script that finds the document of a frame path given as a JSON array of indexes.
QString FrameDocumentScript(const QString &framePath) {
    QJsonArray indexes;
    if (!framePath.isEmpty())
        for (const QString &part : framePath.split(u',')) indexes.append(part.toInt());
    return QStringLiteral("var doc = document, path = %1;"
                          "for (var i = 0; i < path.length && doc; i++) {"
                          "  var f = doc.querySelectorAll('iframe,frame')[path[i]];"
                          "  try { doc = f ? f.contentDocument : null; } catch (e) { doc = null; } }")
        .arg(QString::fromUtf8(QJsonDocument(indexes).toJson(QJsonDocument::Compact)));
}

bool ValidFramePath(const QString &framePath) {
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,4}(,[0-9]{1,4})*)?$"));
    return re.match(framePath).hasMatch();
}

QString JsonString(const QString &s) {
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

} // namespace

QString ProgressText(int progress, int progressMax) {
    if (progress == -1 || progressMax <= 0) return {};
    return QLocale().toString(100.0 * progress / progressMax, 'f', 2) + u'%';
}

StationBrowser::StationBrowser(QWidget *host, QObject *parent) : QObject(parent), host_(host) {
    snapshotTimer_.setInterval(kSnapshotIntervalMs);
    connect(&snapshotTimer_, &QTimer::timeout, this, [this] { takeSnapshot(); });
}

StationBrowser::~StationBrowser() = default;

bool StationBrowser::Available() const {
#ifdef SONVALE_HAVE_WEBENGINE
    return true;
#else
    return false;
#endif
}

void StationBrowser::ensureView() {
#ifdef SONVALE_HAVE_WEBENGINE
    if (page_ || !host_) return;
    if (!fw::PrepareWebEngine()) {
        static bool told = false;
        if (!told) fw::LogWebEngineMissing(QStringLiteral("Station browser"));
        told = true;
        return;
    }
    // The browser is never seen, so it is a page without a view: a view inside the main window
    // would turn the whole window into one drawn through OpenGL, which some X servers with a
    // window manager block on. The page counts as visible, as a browser playing it would.
    page_ = new QWebEnginePage(host_);
    page_->setVisible(true);
    connect(page_, &QWebEnginePage::loadProgress, this, [this](int p) { Q_EMIT ProgressChange(p, 100); });
    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            Q_EMIT StatusTextChange(info.errorString());
        else if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            Q_EMIT StatusTextChange(info.url().toDisplayString());
    });
    connect(page_, &QWebEnginePage::linkHovered, this, [this](const QString &url) {
        if (!url.isEmpty()) Q_EMIT StatusTextChange(url);
    });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool) {
        Q_EMIT ProgressChange(-1, 100);
        Q_EMIT DownloadComplete();
        takeSnapshot();
    });
    snapshotTimer_.start();
#endif
}

void StationBrowser::Navigate(const QUrl &url) {
#ifdef SONVALE_HAVE_WEBENGINE
    ensureView();
    snapshot_.reset();
    if (page_) return page_->load(url);
    QTimer::singleShot(0, this, [this] { Q_EMIT DownloadComplete(); });
#else
    (void)url;
    // Without a browser the load ends at once, so the window does not wait for it.
    QTimer::singleShot(0, this, [this] { Q_EMIT DownloadComplete(); });
#endif
}

void StationBrowser::takeSnapshot() {
#ifdef SONVALE_HAVE_WEBENGINE
    if (!page_) return;
    QPointer<StationBrowser> self(this);
    page_->runJavaScript(
        QString::fromUtf8(kSnapshotScript), QWebEngineScript::ApplicationWorld,
        [self](const QVariant &result) {
            if (!self) return;
            const QVariantMap m = result.toMap();
            if (m.isEmpty()) return;
            desktop::PublishedDocument doc;
            doc.url = m.value(QStringLiteral("url")).toString();
            doc.title = m.value(QStringLiteral("title")).toString();
            doc.html = m.value(QStringLiteral("html")).toString();
            for (const QVariant &f : m.value(QStringLiteral("frames")).toList()) {
                const QVariantMap fm = f.toMap();
                doc.frames << desktop::PublishedFrame{
                    fm.value(QStringLiteral("path")).toString(), fm.value(QStringLiteral("name")).toString(),
                    fm.value(QStringLiteral("url")).toString(), fm.value(QStringLiteral("html")).toString()};
            }
            self->snapshot_ = doc;
        });
#endif
}

QList<desktop::PublishedWindow> StationBrowser::windows() {
    if (!page_) return {};
    const QString text = host_ && host_->window() ? host_->window()->windowTitle() : QString();
    return {{QStringLiteral("1"), QStringLiteral("Sonvale"), text},
            {QStringLiteral("1.1"), QStringLiteral("Internet Explorer_Server"), QString()}};
}

std::shared_ptr<const html::Document> StationBrowser::document(const QString &path) {
    if (!page_ || path != QLatin1String("1.1") || !snapshot_) return nullptr;
    class Actions : public html::DocumentActions {
    public:
        explicit Actions(StationBrowser *b) : b_(b) {}
        bool reload(const QString &framePath) override {
            return b_ && b_->reload(QStringLiteral("1.1"), framePath);
        }
        bool click(const QString &framePath, const QString &element) override {
            return b_ && b_->click(QStringLiteral("1.1"), framePath, element);
        }

    private:
        QPointer<StationBrowser> b_;
    };
    return cache_.get(QStringLiteral("station browser"), *snapshot_, std::make_shared<Actions>(this));
}

bool StationBrowser::reload(const QString &path, const QString &framePath) {
#ifdef SONVALE_HAVE_WEBENGINE
    if (!page_ || path != QLatin1String("1.1") || !ValidFramePath(framePath)) return false;
    if (framePath.isEmpty()) {
        page_->triggerAction(QWebEnginePage::Reload);
        return true;
    }
    page_->runJavaScript(
        FrameDocumentScript(framePath) +
            QStringLiteral("if (doc && doc.defaultView) doc.defaultView.location.reload();"),
        QWebEngineScript::ApplicationWorld);
    return true;
#else
    (void)path;
    (void)framePath;
    return false;
#endif
}

bool StationBrowser::click(const QString &path, const QString &framePath, const QString &element) {
#ifdef SONVALE_HAVE_WEBENGINE
    if (!page_ || path != QLatin1String("1.1") || !ValidFramePath(framePath) || element.isEmpty())
        return false;
    // The element's id or its index under the body travels as a JSON string, never as code.
    page_->runJavaScript(FrameDocumentScript(framePath) +
                                     QStringLiteral("var ref = %1, el = null;"
                                                    "if (doc) { el = doc.getElementById(ref);"
                                                    "  if (!el && /^[0-9]+$/.test(ref) && doc.body) el = "
                                                    "doc.body.getElementsByTagName('*')[+ref]; }"
                                                    "if (el && el.click) el.click();")
                                         .arg(JsonString(element)),
                                 QWebEngineScript::ApplicationWorld);
    return true;
#else
    (void)path;
    (void)framePath;
    (void)element;
    return false;
#endif
}

} // namespace rec
