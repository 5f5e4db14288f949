#pragma once
// One instance of a program per user: the first instance listens on a local socket in the
// user's runtime folder; a later start tells it to come to the front and ends.
#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

namespace fw::forms {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the socket's file name in the runtime folder (the program's name).
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another instance runs; it was asked to activate its window.
    bool ActivateRunning();
    // Starts listening (after ActivateRunning returned false).
    bool Listen();
    QString SocketPath() const { return path_; }

Q_SIGNALS:
    void ActivateRequested();

private:
    QString path_;
    QLocalServer *server_ = nullptr;
};

// Shows window (restored when minimized), raises it and gives it the focus.
void BringToFront(QWidget *window);

} // namespace fw::forms
