#pragma once
// The object served at /org/sonvale/Desktop1: forwards each call to the document source,
// for callers of the same user only.
#include "platform/desktop/desktop_bus.h"
#include <QDBusContext>
#include <QObject>
#include <QSet>

namespace desktop {

class DesktopAdaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.sonvale.Desktop1")
public:
    explicit DesktopAdaptor(DocumentSource *source, QObject *parent = nullptr);

public Q_SLOTS:
    QList<desktop::PublishedWindow> ListWindows();
    QString GetDocument(const QString &path, QString &title, QString &html,
                        QList<desktop::PublishedFrame> &frames);
    bool Reload(const QString &path, const QString &framePath);
    bool Click(const QString &path, const QString &framePath, const QString &element);

private:
    bool callerAllowed();
    DocumentSource *m_source;
    // Unique bus names of callers found to be ours; a bus never gives a unique name twice,
    // so each caller's user is asked of the bus once, not at every call.
    QSet<QString> m_allowedCallers;
};

} // namespace desktop
