#include "wmp-plugin/tests/signal_counter.h"

#include <QTest>

namespace wmptest {

SignalCounter::SignalCounter(QDBusConnection bus) : bus_(bus) {
    bus_.connect(QString(), wmp::kBroadcastPath, wmp::kBroadcastInterface, wmp::kPluginAddRemove, this,
                 SLOT(seen()));
}

int SignalCounter::count(int waitMs) {
    QTest::qWait(waitMs);
    return count_;
}

void SignalCounter::seen() {
    ++count_;
}

} // namespace wmptest
