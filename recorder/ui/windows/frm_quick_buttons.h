#pragma once
// frmQuickButtons: the older small control window, a narrow translucent always-on-top tool
// window with Record/Stop, Quick recording and Skip, a button that switches to the cover
// window and one that shows or hides the main window. Its buttons act through frmMain's; the
// main window keeps its caption and button states up to date.
#include "recorder/ui/windows/small_control_window.h"

class QLabel;
class QPushButton;

namespace rec {

class frmQuickButtons : public SmallControlWindow {
    Q_OBJECT
public:
    explicit frmQuickButtons(frmMain &main);

    QWidget *picButtons = nullptr;
    QPushButton *cmdStartStop = nullptr;
    QPushButton *cmdQuickRecord = nullptr;
    QPushButton *cmdSkipThisRecording = nullptr;
    QPushButton *cmdSwitchDesign = nullptr;
    QPushButton *cmdMinMax = nullptr;
    QLabel *picStart = nullptr;
    QLabel *picStop = nullptr;
    QLabel *Picture1[2] = {}; // indexes 14 and 18
    QLabel *picSkip[4] = {};

    static constexpr double kOpacity = 170.0 / 255.0;

    // A button's caption, drawn clear of the symbols over its button (the record button's
    // caption changes with the recording).
    void SetCaption(QPushButton *button, const QString &caption);

protected:
    void Form_Load() override;
    void showEvent(QShowEvent *event) override;
    void PlacedByProgram() override;

private:
    void cmdSwitchDesign_Click();
    void PlaceAtTopRight();

    bool defaultPlace_ = false;
};

} // namespace rec
