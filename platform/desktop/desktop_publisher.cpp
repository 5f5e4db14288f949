#include "platform/desktop/desktop_publisher.h"
#include "platform/desktop/desktop_adaptor.h"
#include <QCoreApplication>

namespace desktop {

DesktopPublisher::DesktopPublisher(const QString &programName, DocumentSource *source, QObject *parent)
    : QObject(parent), m_source(source),
      m_serviceName(ServiceNameFor(programName, QCoreApplication::applicationPid())) {
    RegisterBusTypes();
}

DesktopPublisher::~DesktopPublisher() {
    stop();
}

bool DesktopPublisher::start(QDBusConnection bus) {
    stop();
    if (!bus.isConnected()) return false;
    auto *adaptor = new DesktopAdaptor(m_source, this);
    if (!bus.registerObject(QLatin1String(kObjectPath), adaptor, QDBusConnection::ExportAllSlots)) {
        delete adaptor;
        return false;
    }
    if (!bus.registerService(m_serviceName)) {
        bus.unregisterObject(QLatin1String(kObjectPath));
        delete adaptor;
        return false;
    }
    m_adaptor = adaptor;
    m_bus = bus;
    return true;
}

void DesktopPublisher::stop() {
    if (!m_bus) return;
    m_bus->unregisterService(m_serviceName);
    m_bus->unregisterObject(QLatin1String(kObjectPath));
    delete m_adaptor;
    m_adaptor = nullptr;
    m_bus.reset();
}

} // namespace desktop
