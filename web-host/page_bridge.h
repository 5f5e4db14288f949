#pragma once
// What pages hand to the window, over a web channel that only scripts of our own script world
// (which page scripts cannot see) reach: changes of the bridge field "Pellisto_Param" (player
// only), links, forms and window.open aimed at a browser by its name, frames that failed to
// load and frames that loaded after their page. Every call reaches the window from its own
// event loop, never from inside the web engine's work, so host code that waits there lets the
// browsers go on. The window checks the page's address at every call.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QWebEnginePage;

namespace webhost {

// A navigation a page directed to a browser by its name.
struct NamedNavigation {
    int target = 0;     // the browser
    QString from;       // the address of the document that asked
    QString method;     // "GET" or "POST"
    QString url;        // absolute
    QString enctype;    // forms: how their fields are sent
    QStringList fields; // forms: name, value, name, value, ...
};

class PageBridge : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const QString &proc, const QString &param)> paramChanged;
        std::function<void(const NamedNavigation &)> navigate;
        std::function<void(const QString &frameName, const QString &url, const QString &errorCode)>
            frameFailed;
        std::function<void(const QString &framePath)> frameLoaded;
    };
    // Installs the channel and the scripts on the page of browser index.
    PageBridge(QWebEnginePage *page, int index, bool watchBridgeFields, Handlers handlers);

    Q_INVOKABLE void paramChanged(const QString &proc, const QString &param);
    Q_INVOKABLE void navigate(int target, const QString &from, const QString &method, const QString &url,
                              const QString &enctype, const QVariantList &fields);
    Q_INVOKABLE void frameFailed(const QString &frameName, const QString &url, const QString &errorCode);
    Q_INVOKABLE void frameLoaded(const QString &framePath);

private:
    Handlers handlers_;
};

} // namespace webhost
