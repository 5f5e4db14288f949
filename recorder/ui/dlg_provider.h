#pragma once
// dlgProvider, the settings take-over: a source met for the first time while other sources
// have settings takes the pause-recognition and mixer settings of a known source the user
// chooses. Shown modally; each showing is a new dialog.
#include "framework/forms/form.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace rec {

class frmMain;

class dlgProvider : public fw::forms::Form {
    Q_OBJECT
public:
    explicit dlgProvider(frmMain &main, QWidget *parent = nullptr);

    // Public procedures (also callable by name from help pages).
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel *lblInfo = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cboProvider = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    frmMain &main_;
};

} // namespace rec
