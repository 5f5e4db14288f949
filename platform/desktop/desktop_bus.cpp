#include "platform/desktop/desktop_bus.h"
#include <QDBusMetaType>
#include <mutex>

namespace desktop {

QString ServiceNameFor(const QString &programName, qint64 pid) {
    QString element = programName + QLatin1Char('_') + QString::number(pid);
    for (QChar &c : element) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                        (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                        c == QLatin1Char('-');
        if (!ok) c = QLatin1Char('_');
    }
    if (element.isEmpty() || element.front().isDigit()) element.prepend(QLatin1Char('_'));
    return QLatin1String(kServicePrefix) + element;
}

void RegisterBusTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<PublishedWindow>();
        qDBusRegisterMetaType<QList<PublishedWindow>>();
        qDBusRegisterMetaType<PublishedFrame>();
        qDBusRegisterMetaType<QList<PublishedFrame>>();
    });
}

QDBusArgument &operator<<(QDBusArgument &arg, const PublishedWindow &w) {
    arg.beginStructure();
    arg << w.path << w.className << w.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, PublishedWindow &w) {
    arg.beginStructure();
    arg >> w.path >> w.className >> w.text;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const PublishedFrame &f) {
    arg.beginStructure();
    arg << f.path << f.name << f.url << f.html;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, PublishedFrame &f) {
    arg.beginStructure();
    arg >> f.path >> f.name >> f.url >> f.html;
    arg.endStructure();
    return arg;
}

} // namespace desktop
