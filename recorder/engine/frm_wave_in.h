#pragma once
// frmWaveIn: the hidden receiver of the capture device's posted buffer messages. It is
// never shown. While loaded it hands WaveIn events to its window procedure; unloading drops
// the messages still pending, and later ones, until it is loaded again.
#include <QEvent>
#include <QObject>
#include <functional>

namespace engine {

class frmWaveIn : public QObject {
    Q_OBJECT

public:
    using WindowProc = std::function<bool(QEvent *)>;
    explicit frmWaveIn(QObject *parent = nullptr);

    // Loaded on first use of its handle, as a window is.
    QObject *hWnd();
    void Load();
    void Unload();
    bool loaded() const { return loaded_; }
    // The procedure buffer messages go to while loaded.
    void setWindowProc(WindowProc proc) { proc_ = std::move(proc); }

protected:
    bool event(QEvent *e) override;

private:
    bool loaded_ = false;
    WindowProc proc_;
};

} // namespace engine
