#pragma once
// Message boxes and dialogs that the timers, capture and the media-data poll ask for. They
// open one after another once the handler that asked has returned, so the ticks, capture
// and the ring go on while one is open; what follows a box runs when it was closed.
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class QWidget;

namespace rec {

class AfterTickBoxes : public QObject {
public:
    explicit AfterTickBoxes(QWidget &owner);

    // A message box; always: shown also under "-dontask" (else then runs without a box).
    void Show(const QString &text, int style, bool always, std::function<void()> then = {});
    // Runs step after the running handler and after every box asked for before it (a dialog
    // of its own, or what follows boxes that are not shown).
    void After(std::function<void()> step);

private:
    struct Entry {
        QString text;
        int style = 0;
        bool box = false;
        bool always = false;
        std::function<void()> then;
    };
    void schedule();
    void drain();

    QWidget &owner_;
    std::deque<Entry> queue_;
    bool scheduled_ = false;
    bool draining_ = false;
};

} // namespace rec
