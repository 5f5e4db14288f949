#include "recorder/engine/mm_timer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using engine::mmTimer;

namespace {

void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(mmTimer, ItsThreeSettingsAreReadableInOrderAsProperties) {
    mmTimer t;
    t.setProperty("Delay", 150);
    t.setProperty("Interval", 50);
    t.setProperty("Resolution", 1);
    EXPECT_EQ(t.Delay(), 150);
    EXPECT_EQ(t.Interval(), 50);
    EXPECT_EQ(t.Resolution(), 1);
    EXPECT_FALSE(t.Enabled());
}

TEST(mmTimer, RaisesTimerWhileEnabledAndNeverWhileDisabled) {
    mmTimer t;
    t.setDelay(5);
    t.setInterval(5);
    QSignalSpy spy(&t, &mmTimer::Timer);
    runEventsFor(40);
    EXPECT_EQ(spy.count(), 0);
    t.setEnabled(true);
    EXPECT_TRUE(spy.wait(2000));
    EXPECT_TRUE(spy.wait(2000)); // periodic, not once
    const qint32 first = spy.at(0).at(0).toInt();
    EXPECT_GE(spy.at(1).at(0).toInt(), first);
    t.setEnabled(false);
    spy.clear();
    runEventsFor(40);
    EXPECT_EQ(spy.count(), 0);
}

TEST(mmTimer, SwitchingOnWhileOnKeepsTheSchedule) {
    mmTimer t;
    t.setDelay(30);
    t.setInterval(30);
    QSignalSpy spy(&t, &mmTimer::Timer);
    t.setEnabled(true);
    QElapsedTimer since;
    since.start();
    // Re-enabling every 10 ms would starve a timer that restarted on each call.
    QTimer poke;
    QObject::connect(&poke, &QTimer::timeout, [&] { t.setEnabled(true); });
    poke.start(10);
    EXPECT_TRUE(spy.wait(5000));
}
