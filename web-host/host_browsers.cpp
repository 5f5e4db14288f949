// frmMain's three browsers: their pages and what they report, completed pages and their host
// code, navigations aimed at a browser by its name, and navigation errors with the reset.
#include "web-host/host_window.h"

#include "base/clock.h"
#include "framework/forms/user_interaction.h"
#include "web-host/forward.h"
#include "web-host/frame_check.h"
#include "web-host/named_navigation.h"
#include "web-host/page_bridge.h"
#include "web-host/proxy_forwarder.h"
#include "web-host/start_location.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <utility>

namespace webhost {

using fw::forms::Named;

namespace {

// Each browser's page: certificate errors are refused, the forwarder's login comes from us.
class HostPage : public QWebEnginePage {
public:
    HostPage(QObject *parent, ProxyForwarder *forwarder) : QWebEnginePage(parent) {
        connect(this, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError &e) {
            const_cast<QWebEngineCertificateError &>(e).rejectCertificate();
        });
        if (forwarder) {
            connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
                    [forwarder](const QUrl &, QAuthenticator *auth, const QString &host) {
                        if (host == QLatin1String("127.0.0.1")) {
                            auth->setUser(forwarder->user());
                            auth->setPassword(forwarder->token());
                        }
                    });
        }
    }
};

// The key under which a frame's request is remembered until its answer.
QString RequestKey(const QUrl &url) {
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

// Every request of a browser's pages goes past the window first.
class BrowserRequests : public QWebEngineUrlRequestInterceptor {
public:
    BrowserRequests(QObject *parent, std::function<void(QWebEngineUrlRequestInfo &)> seen)
        : QWebEngineUrlRequestInterceptor(parent), seen_(std::move(seen)) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override { seen_(info); }

private:
    std::function<void(QWebEngineUrlRequestInfo &)> seen_;
};

// The name of the frame (in the page or its frames of the same origin) showing url; null
// when there is none.
QString FrameNameQuery(const QString &url) {
    QString literal = url;
    literal.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    return QStringLiteral(R"JS((function (url) {
  function find(win) {
    try {
      var list = win.document.querySelectorAll('iframe, frame');
      for (var i = 0; i < list.length; ++i)
        if (String(list[i].src).split('#')[0] === url) return String(list[i].name || '');
      for (var j = 0; j < win.frames.length; ++j) { var n = find(win.frames[j]); if (n !== null) return n; }
    } catch (e) {}
    return null;
  }
  return find(window);
})('%1'))JS")
        .arg(literal);
}

LoadErrorDomain DomainOf(const QWebEngineLoadingInfo &info) {
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::InternalErrorDomain:
        return LoadErrorDomain::Internal;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        return LoadErrorDomain::Connection;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return LoadErrorDomain::Certificate;
    case QWebEngineLoadingInfo::HttpErrorDomain:
        return LoadErrorDomain::Http;
    case QWebEngineLoadingInfo::FtpErrorDomain:
        return LoadErrorDomain::Ftp;
    case QWebEngineLoadingInfo::DnsErrorDomain:
        return LoadErrorDomain::Dns;
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        return LoadErrorDomain::HttpStatus;
    default:
        return LoadErrorDomain::None;
    }
}

} // namespace

void frmMain::browserRequest(int index, QWebEngineUrlRequestInfo &info) {
    const QUrl url = info.requestUrl();
    // The frame documents each page asks for, so that a failed answer the forwarder sees, or
    // a failure a page reports, can be told apart from the failure of a picture or a script
    // and from an address no frame asked for.
    QSet<QString> &frames = frameRequests_[std::size_t(index)];
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
        frames.clear();
        proxy_->newPageLoad(url);
    } else if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame) {
        if (frames.size() > 256) frames.clear();
        frames.insert(RequestKey(url));
    }
    // A page reads no local file outside the start location: not by fetch or XHR, not as a
    // frame, picture or script, not by a link.
    if (url.isLocalFile() && !FileInsideHome(url, Home)) info.block(true);
}

void frmMain::frameReported(int index, const QString &frame, const QString &address) {
    // Only a frame the engine asked for, or one that stands in the page, and only with the
    // status the window finds itself: page script may send any report.
    const QUrl url(address);
    if (!url.isValid()) return;
    QPointer<frmMain> self(this);
    auto check = [self, index, url, address](const QString &name) {
        if (!self) return;
        self->frameCheck_->check(url, self->Home, [self, index, name, address](std::int32_t status) {
            if (self && status) self->navigationError(index, address, name, status);
        });
    };
    if (frameRequests_[std::size_t(index)].remove(RequestKey(url))) return check(frame);
    // A frame the engine refused before asking for it (an address it has no protocol for, a
    // local file in a page from the web) must stand in the page itself, or in its frames of
    // the same origin.
    objBrowser[std::size_t(index)]->page()->runJavaScript(
        FrameNameQuery(RequestKey(url)), QWebEngineScript::ApplicationWorld, [self, check](const QVariant &name) {
            if (self && name.isValid() && !name.isNull())
                QTimer::singleShot(0, self, [check, n = name.toString()] { check(n); });
        });
}

void frmMain::navigateBrowser(int index, const QString &address) {
    if (index < 0 || index >= kBrowserCount) return;
    // An address no browser can be sent to fails as a navigation does, from the event loop.
    if (const std::int32_t status = AddressStatus(address)) {
        QTimer::singleShot(
            0, this, [this, index, address, status] { navigationError(index, address, QString(), status); });
        return;
    }
    objBrowser[std::size_t(index)]->setUrl(QUrl(address));
}

void frmMain::createBrowsers() {
    frameCheck_ = new FrameCheck(this, forwarder_);
    for (int i = 0; i < kBrowserCount; ++i) {
        auto *view = Named(new QWebEngineView(this), QStringLiteral("objBrowser"), i);
        auto *page = new HostPage(view, forwarder_);
        view->setPage(page);
        page->setUrlRequestInterceptor(new BrowserRequests(
            page, [this, i](QWebEngineUrlRequestInfo &info) { browserRequest(i, info); }));
        // Pages of a local start location reach the web as pages from an address do; which
        // local files they read is the window's choice (browserRequest).
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        view->resize(3528 / 15, 1452 / 15);
        // The engine's own context menu never shows. A right click on any page opens the
        // window's system menu instead, the only one the window manager leaves to us: in the
        // player at the mouse, so that its browser items are there whichever browser covers
        // the command bar; in the information window at the window's corner.
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
            if (kind_.player)
                systemMenu_->popup(view->mapToGlobal(at));
            else
                ShowSystemMenu();
        });
        objBrowser[std::size_t(i)] = view;
        connect(page, &QWebEnginePage::loadStarted, this, [this, i, view] {
            ++loadStarts_[std::size_t(i)];
            view->setProperty("busy", true);
            forwards_[std::size_t(i)].reset();     // the new document gets its own bridge
            lastDocument_[std::size_t(i)].reset(); // never the old page for the new one
        });
        connect(page, &QWebEnginePage::loadFinished, this, [this, i, view](bool ok) {
            ++completions_[std::size_t(i)];
            view->setProperty("busy", false);
            if (ok) documentComplete(i);
        });
        connect(page, &QWebEnginePage::loadingChanged, this, [this, i](const QWebEngineLoadingInfo &info) {
            // An address the engine has no protocol for is stopped at once.
            if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus && info.errorCode() == -3 &&
                !EngineLoadsScheme(info.url().scheme())) {
                const QString url = info.url().toString();
                QTimer::singleShot(
                    0, this, [this, i, url] { navigationError(i, url, QString(), AddressStatus(url)); });
                return;
            }
            if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
            if (info.errorCode() == -3) return; // ABORTED: a new navigation replaced this one
            LoadErrorDomain domain = DomainOf(info);
            int code = info.errorCode();
            // A connection our forwarder could not make reaches the browser as 502.
            if (forwarder_ && domain == LoadErrorDomain::HttpStatus && code == 502) {
                const QUrl url = info.url();
                if (const int e = forwarder_->takeFailure(
                        url.host(), url.port(url.scheme() == QLatin1String("https") ? 443 : 80))) {
                    domain = LoadErrorDomain::Connection;
                    code = e;
                }
            }
            // The message waits for the event loop, so the other browsers go on meanwhile.
            const QString url = info.url().toString();
            const std::int32_t status = NavigationStatus(domain, code);
            QTimer::singleShot(0, this,
                               [this, i, url, status] { navigationError(i, url, QString(), status); });
        });
        PageBridge::Handlers handlers;
        if (kind_.player)
            handlers.paramChanged = [this, i](const QString &proc, const QString &param) {
                bridgeChanged(i, proc, param);
            };
        handlers.navigate = [this, i](const NamedNavigation &n) { routeNavigation(i, n); };
        handlers.frameFailed = [this, i](const QString &frame, const QString &url, const QString &) {
            frameReported(i, frame, url);
        };
        handlers.frameLoaded = [this, i](const QString &framePath) { readDocuments(i, framePath); };
        new PageBridge(page, i, kind_.player, std::move(handlers));
    }
}

void frmMain::documentComplete(int index) {
    if (kind_.player && lblSettings[2]->isVisible()) lblSettings_Click(2);
    readDocuments(index, QString());
}

void frmMain::readDocuments(int index, const QString &framePath) {
    QPointer<frmMain> self(this);
    QWebEnginePage *page = objBrowser[std::size_t(index)]->page();
    const PageRead read{page->url(), completions_[std::size_t(index)], loadStarts_[std::size_t(index)]};
    page->runJavaScript(DocumentsQuery(framePath), QWebEngineScript::ApplicationWorld,
                        [self, index, framePath, read](const QVariant &answer) {
                            // Host code runs from the event loop, not inside the web engine's work: while it
                            // waits, the browsers go on loading.
                            const QList<PageDocument> documents = DocumentsFromQuery(answer);
                            if (self)
                                QTimer::singleShot(0, self, [self, index, framePath, read, documents] {
                                    if (self) self->completedDocuments(index, framePath, read, documents);
                                });
                        });
}

void frmMain::completedDocuments(int index, const QString &framePath, const PageRead &read,
                                 const QList<PageDocument> &documents) {
    QPointer<frmMain> self(this);
    // However it ends, the completed page has been handled.
    const auto handled = qScopeGuard([self, index, top = framePath.isEmpty()] {
        if (self && top) Q_EMIT self->pageHandled(index);
    });
    QWebEngineView *view = objBrowser[std::size_t(index)];
    const bool allowed = HostCodeAllowed(Home);
    // The documents read are those of the page that completed, however soon the browser was
    // sent on (a jump inside the page is no new page): its host code runs all the same.
    if (framePath.isEmpty() && !documents.isEmpty() &&
        QUrl(documents.last().url).adjusted(QUrl::RemoveFragment) != read.url.adjusted(QUrl::RemoveFragment))
        return;
    bool topDone = false;
    // Each document in turn, frames before the document that holds them, as their
    // completions come; each runs the steps with the host code known by then.
    for (const PageDocument &doc : documents) {
        // Another page completed meanwhile (while host code waited): it has its own turn.
        if (!self || completions_[std::size_t(index)] != read.completion) return;
        if (!allowed || !ComesFromHome(QUrl(doc.url), Home)) continue;
        CollectHostCode(doc.scripts, HostCode);
        view->page()->runJavaScript(ZoomScript({doc.path}), QWebEngineScript::ApplicationWorld);
        bool ok = true;
        if (!HostCode[std::size_t(index)].isEmpty()) {
            ok = setUpEngine(index) && objScriptControl.run(QStringLiteral("Main")).has_value();
            if (!self) return;
            objScriptControl.clearError();
        }
        if (doc.path.isEmpty()) topDone = ok;
    }
    // The bridge belongs to the document shown: none when the browser has gone on meanwhile.
    if (self && loadStarts_[std::size_t(index)] != read.start) topDone = false;
    if (!self) return;
    if (topDone && kind_.player && pageFromHome(index)) {
        auto forward = std::make_shared<Forward>();
        forward->SetDestination(
            [self](const QString &, std::int32_t i) {
                if (self) self->Pellisto_Proc(i);
            },
            QStringLiteral("Pellisto_Proc"), index);
        forwards_[std::size_t(index)] = forward;
    }
}

void frmMain::frameRequestFailed(const QUrl &url, int status, int netError) {
    const QString key = RequestKey(url);
    for (int i = 0; i < kBrowserCount; ++i) {
        if (!frameRequests_[std::size_t(i)].remove(key)) continue;
        const std::int32_t code = status >= 400 ? NavigationStatus(LoadErrorDomain::HttpStatus, status)
                                                : NavigationStatus(LoadErrorDomain::Connection, netError);
        QPointer<frmMain> self(this);
        objBrowser[std::size_t(i)]->page()->runJavaScript(
            FrameNameQuery(key), QWebEngineScript::ApplicationWorld,
            [self, i, key, code](const QVariant &name) {
                const QString frame = name.toString();
                if (self)
                    QTimer::singleShot(0, self, [self, i, key, frame, code] {
                        if (self) self->navigationError(i, key, frame, code);
                    });
            });
        return;
    }
}

void frmMain::routeNavigation(int index, const NamedNavigation &navigation) {
    if (navigation.target < 0 || navigation.target >= kBrowserCount) return;
    // Only documents of the start location, shown in a page of the start location, send a
    // browser elsewhere by its name.
    if (!ComesFromHome(objBrowser[std::size_t(index)]->url(), Home) ||
        !ComesFromHome(QUrl(navigation.from), Home))
        return;
    const auto request = RequestFor(navigation);
    if (!request) {
        // An address the browser has no protocol for fails there; script addresses and the
        // like are refused without a word.
        if (const std::int32_t status = AddressStatus(navigation.url))
            navigationError(navigation.target, navigation.url, QString(), status);
        return;
    }
    objBrowser[std::size_t(navigation.target)]->page()->load(*request);
}

void frmMain::navigationError(int index, const QString &url, const QString &frame, std::int32_t status) {
    Q_EMIT NavigateError(index, url, frame, status);
    const bool inWindow = base::clock().monotonicMs() - StartTick <= kNavigationMessageWindowMs;
    if (inWindow)
        fw::forms::MsgBoxAlways(NavigationErrorMessage(index, url, status),
                                fw::forms::vbCritical | fw::forms::vbOKOnly,
                                NavigationErrorTitle(kind_.caption), this);
    if (kind_.player) {
        tmrError->SetEnabled(true);
    } else {
        objBrowser[std::size_t(index)]->stop();
        Unload(fw::forms::vbFormCode);
    }
}

void frmMain::tmrError_Timer() {
    tmrError->SetEnabled(false);
    for (int i = 0; i < kBrowserCount; ++i) {
        HostCode[std::size_t(i)].clear();
        objBrowser[std::size_t(i)]->move(0, 0);
        QCoreApplication::processEvents();
    }
    setOuterSize(620, 595);
}

} // namespace webhost
