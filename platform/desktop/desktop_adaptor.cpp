#include "platform/desktop/desktop_adaptor.h"
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <memory>
#include <unistd.h>

namespace desktop {

DesktopAdaptor::DesktopAdaptor(DocumentSource *source, QObject *parent) : QObject(parent), m_source(source) {}

bool DesktopAdaptor::callerAllowed() {
    if (!calledFromDBus()) return true;
    const QString caller = message().service();
    if (m_allowedCallers.contains(caller)) return true;
    QDBusConnectionInterface *bus = connection().interface();
    if (bus) {
        const QDBusReply<uint> uid = bus->serviceUid(caller);
        if (uid.isValid() && uid.value() == static_cast<uint>(::getuid())) {
            if (caller.startsWith(u':')) m_allowedCallers.insert(caller);
            return true;
        }
    }
    sendErrorReply(QLatin1String(kDeniedError), QStringLiteral("Caller is not the desktop's user"));
    return false;
}

QList<PublishedWindow> DesktopAdaptor::ListWindows() {
    if (!callerAllowed()) return {};
    return m_source->windows();
}

QString DesktopAdaptor::GetDocument(const QString &path, QString &, QString &, QList<PublishedFrame> &) {
    if (!callerAllowed()) return {};
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection conn = connection();
    auto answered = std::make_shared<bool>(false);
    m_source->document(path, [call, conn, answered](std::optional<PublishedDocument> doc) mutable {
        if (*answered) return;
        *answered = true;
        if (!doc) {
            conn.send(call.createErrorReply(QLatin1String(kNoDocumentError), QStringLiteral("No document")));
            return;
        }
        conn.send(call.createReply(
            QList<QVariant>{doc->url, doc->title, doc->html, QVariant::fromValue(doc->frames)}));
    });
    return {};
}

bool DesktopAdaptor::Reload(const QString &path, const QString &framePath) {
    if (!callerAllowed()) return false;
    return m_source->reload(path, framePath);
}

bool DesktopAdaptor::Click(const QString &path, const QString &framePath, const QString &element) {
    if (!callerAllowed()) return false;
    return m_source->click(path, framePath, element);
}

} // namespace desktop
