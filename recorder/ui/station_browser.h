#pragma once
// The main window's hidden station browser (objWebBrowser): plays the pages launched from the
// station list, reports their loading, and shows itself to the web-page provider as a window
// of class "Sonvale" holding an "Internet Explorer_Server" with the page's last snapshot.
#include "platform/desktop/window_source.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QWidget;
class QWebEnginePage;

namespace rec {

class StationBrowser : public QObject, public desktop::WindowSource {
    Q_OBJECT
public:
    // host: objWebBrowser; the browser is made for it at the first navigation.
    explicit StationBrowser(QWidget *host, QObject *parent = nullptr);
    ~StationBrowser() override;

    void Navigate(const QUrl &url);
    bool Available() const; // this build has a web engine

    // desktop::WindowSource
    QList<desktop::PublishedWindow> windows() override;
    std::shared_ptr<const html::Document> document(const QString &path) override;
    bool reload(const QString &path, const QString &framePath) override;
    bool click(const QString &path, const QString &framePath, const QString &element) override;

Q_SIGNALS:
    void ProgressChange(int progress, int progressMax);
    void StatusTextChange(const QString &text);
    void DownloadComplete();

private:
    void ensureView();
    void takeSnapshot();

    QWidget *host_;
    QPointer<QWebEnginePage> page_;
    QTimer snapshotTimer_;
    std::optional<desktop::PublishedDocument> snapshot_;
    desktop::SnapshotCache cache_;
};

// Progress as the status line shows it: "50.00%" with the locale's decimal separator; empty
// for -1, and for an unknown maximum.
QString ProgressText(int progress, int progressMax);

} // namespace rec
