#pragma once
// Counts the "WMPlayer_PluginAddRemove" signals seen on a bus.
#include "wmp-plugin/common/broadcast.h"

#include <QDBusConnection>
#include <QObject>

namespace wmptest {

class SignalCounter : public QObject {
    Q_OBJECT
public:
    explicit SignalCounter(QDBusConnection bus);
    // Waits a moment for signals on their way.
    int count(int waitMs = 300);

private Q_SLOTS:
    void seen();

private:
    QDBusConnection bus_;
    int count_ = 0;
};

} // namespace wmptest
