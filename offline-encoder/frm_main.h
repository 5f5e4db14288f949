#pragma once
// frmMain, the offline encoder's one window: the user collects WAV files (command line, file
// dialog, drops) and starts one encoding job for them; while a job it started runs, the icon
// turns and Start is disabled. Help keys open the help window; the icon and the link open the
// home page.
#include "framework/forms/form.h"
#include "framework/forms/vb_controls.h"
#include "offline-encoder/encode_files.h"
#include "offline-encoder/encoder_settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

class QFrame;
class QMimeData;

namespace fw::forms {
class SingleInstance;
}

namespace dov {

class frmMain : public fw::forms::Form {
    Q_OBJECT
public:
    // programFolder: where the fixed INI, the INI template and the language files lie.
    // commandLine: the program's arguments after its name.
    frmMain(QString programFolder, QStringList commandLine);
    ~frmMain() override;

    // True when the load found another instance running and ended this one.
    bool EndedEarly() const { return endedEarly_; }
    OfflineEncoder &Encoder() { return encoder_; }
    EncoderSettings &Settings() { return settings_; }

    // The Tag: the name of the window's help page.
    static constexpr const char16_t *kTag = u"encode";
    // Set by F2: the help window opens as the assistant.
    bool AssistantActive = false;

    // ---- controls ----
    QWidget *picOptions = nullptr;
    QLabel *picLogo = nullptr;
    QLabel *imgIcon[5] = {};
    QLabel *lblVersion = nullptr;
    QLabel *Label1_33 = nullptr; // Label1(33)
    QLabel *Label1_6 = nullptr;  // Label1(6)
    QLabel *lblHomePage = nullptr;
    QCheckBox *chkDelTemp = nullptr;
    QPushButton *cmdSelectFile = nullptr;
    QPushButton *cmdStart = nullptr;
    QPushButton *cmdStop = nullptr;
    QLineEdit *txtlblF1 = nullptr;
    fw::forms::VbTimer *tmrStillWorking = nullptr;
    QFrame *Line1[4] = {}; // 0, 2 and 3

    // Handlers.
    void cmdSelectFile_Click();
    void cmdStart_Click();
    void cmdStop_Click();
    void chkDelTemp_Click();
    void tmrStillWorking_Timer();
    void OpenHomePage();
    // The shared drop procedure of the five drop targets.
    void DropFiles(const QMimeData *mime);

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
    void Form_Released() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void ConnectHandlers();

    QString programFolder_;
    QStringList commandLine_;
    EncoderSettings settings_;
    OfflineEncoder encoder_;
    std::unique_ptr<fw::forms::SingleInstance> instance_;
    bool endedEarly_ = false;
    bool keyBusy_ = false;
    int animation_ = 0;
};

} // namespace dov
