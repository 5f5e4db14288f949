#pragma once
// Publishing a program's windows and their documents on the session bus as
// org.sonvale.Desktop1, so the recorder can read station pages shown by our other programs.
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace desktop {

struct PublishedWindow {
    QString path, className, text;
};
struct PublishedFrame {
    QString path, name, url, html;
};
struct PublishedDocument {
    QString url, title, html;
    QList<PublishedFrame> frames;
};

class DocumentSource {
public:
    virtual ~DocumentSource() = default;
    virtual QList<PublishedWindow> windows() = 0;
    // May answer later (web pages are read asynchronously); answer at most once.
    virtual void document(const QString &path,
                          std::function<void(std::optional<PublishedDocument>)> done) = 0;
    virtual bool reload(const QString &path, const QString &framePath) = 0;
    virtual bool click(const QString &path, const QString &framePath, const QString &element) = 0;
};

class DesktopAdaptor;

// Owns "org.sonvale.Desktop1.<program>_<pid>" and serves /org/sonvale/Desktop1 from source.
class DesktopPublisher : public QObject {
    Q_OBJECT
public:
    DesktopPublisher(const QString &programName, DocumentSource *source, QObject *parent = nullptr);
    ~DesktopPublisher() override;
    bool start(QDBusConnection bus = QDBusConnection::sessionBus());
    void stop();
    QString serviceName() const { return m_serviceName; }

private:
    DocumentSource *m_source;
    QString m_serviceName;
    std::optional<QDBusConnection> m_bus;
    DesktopAdaptor *m_adaptor = nullptr;
};

} // namespace desktop
