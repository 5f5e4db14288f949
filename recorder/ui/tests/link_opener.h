#pragma once
// Catches what the window hands to the desktop's opener (web, mail and file addresses), so
// tests see the addresses instead of a browser or an editor starting.
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace rec::testing {

class LinkOpener : public QObject {
    Q_OBJECT
public:
    LinkOpener() {
        for (const char *scheme : kSchemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~LinkOpener() override {
        for (const char *scheme : kSchemes) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QStringList opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url.toString(); }

private:
    static constexpr const char *kSchemes[] = {"http", "https", "mailto", "file", "ftp", "javascript"};
};

} // namespace rec::testing
