#pragma once
// The only way page script reaches host code: a script of ours in its own script world (which
// page scripts cannot see) watches the fields "Pellisto_Proc" and "Pellisto_Param" and reports
// every change of the parameter over a web channel. The window re-checks the page's address
// at every call.
#include <QObject>
#include <QString>
#include <functional>

class QWebEnginePage;

namespace webhost {

class PageBridge : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString &proc, const QString &param)>;
    // Installs the channel and the watching script on page.
    PageBridge(QWebEnginePage *page, Handler handler);

    Q_INVOKABLE void paramChanged(const QString &proc, const QString &param);

private:
    Handler handler_;
};

} // namespace webhost
