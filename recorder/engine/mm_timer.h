#pragma once
// mmTimer: a precise periodic timer on the GUI thread that can be switched on and off,
// polling the capture slots in notification method 2. Three settings, in this order:
// Delay (ms to the first Timer event after it is enabled), Interval (ms between events)
// and Resolution (ms of precision; 1 or less asks for a precise timer).
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace engine {

class mmTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Delay READ Delay WRITE setDelay)
    Q_PROPERTY(int Interval READ Interval WRITE setInterval)
    Q_PROPERTY(int Resolution READ Resolution WRITE setResolution)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)

public:
    explicit mmTimer(QObject *parent = nullptr);

    int Delay() const { return delay_; }
    void setDelay(int ms) { delay_ = qMax(0, ms); }
    int Interval() const { return interval_; }
    void setInterval(int ms);
    int Resolution() const { return resolution_; }
    void setResolution(int ms);
    bool Enabled() const { return timer_.isActive(); }
    // Never blocks; switching on while on keeps the running schedule.
    void setEnabled(bool on);

Q_SIGNALS:
    // Milliseconds since the timer was switched on.
    void Timer(qint32 lMilliseconds);

private:
    void tick();

    int delay_ = 0;
    int interval_ = 50;
    int resolution_ = 1;
    bool first_ = true;
    QTimer timer_;
    QElapsedTimer since_;
};

} // namespace engine
