#pragma once
// The modal language chooser of the first start: lists the language files of the language
// folder and stores the choice as [General] Language of the user INI.
#include "framework/forms/form.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace fw::forms {

// The languages of the language folder's files ("english" for english.lang), sorted by name.
QStringList LanguageNames();
// The language the chooser starts with: the one in force, else the system's language where a
// file has it, else English where there is a file for it, else the first; "" when there is none.
QString PreselectedLanguage(const QStringList &languages);

class dlgLanguage : public Form {
    Q_OBJECT
public:
    // userIniFile receives the choice; alsoLocalize (the main window) is localized after it.
    dlgLanguage(const QString &userIniFile, QWidget *alsoLocalize, QWidget *parent = nullptr);

    void cmdOK_Click();

    QComboBox *cboLanguage = nullptr;
    QListWidget *flist = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *cmdOK = nullptr;

protected:
    void Form_Load() override;
    // Only a choice closes the dialog: the window manager's close (Alt+F4) is refused.
    void Form_QueryUnload(bool &cancel, int unloadMode) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString userIniFile_;
    QWidget *alsoLocalize_;
};

} // namespace fw::forms
