#pragma once
// What the two small control windows share: a close by the user only hides the window
// (through the main window's box), the help keys, and the switch to the other window.
#include "framework/forms/form.h"
#include "framework/forms/frame_settle.h"

namespace rec {

class frmMain;

class SmallControlWindow : public fw::forms::Form {
    Q_OBJECT
public:
    SmallControlWindow(const QString &name, frmMain &main, Qt::WindowFlags flags);

protected:
    void Form_QueryUnload(bool &cancel, int unloadMode) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    // The other window becomes the one in use, where this one stands; oldView is the
    // [QuickButtons] OldView the next start reads.
    void SwitchTo(const QString &other, const QString &oldView);
    // The program puts the window at a place of its choosing (the other window's).
    virtual void PlacedByProgram() {}

    frmMain &main_;

private:
    // Wholly on the screen with its frame (caption and close box), once the window manager
    // has framed it: checked while the window settles after being shown.
    void FitOnScreen();

    bool keyBusy_ = false;
    fw::forms::FrameSettle *settle_ = new fw::forms::FrameSettle(this);
};

} // namespace rec
