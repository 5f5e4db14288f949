#pragma once
// The one way windows talk to the user outside their own controls: message boxes (with the
// "-dontask" rule), the beep, the folder dialog and the file dialog. Tests install their own
// implementation of UserInteraction.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace fw::forms {

// Message box styles and answers with the classic values.
enum MsgStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};
enum MsgAnswer : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

struct FileDialogRequest {
    QWidget *owner = nullptr;
    QString filter; // classic form: description NUL pattern NUL ... (patterns ";"-joined)
    int filterIndex = 1;
    QString title;
    QString initialFolder;
    QString proposedName;
    bool mustExist = false;
    bool multiSelect = false;
};

class UserInteraction {
public:
    virtual ~UserInteraction() = default;
    virtual int MessageBox(QWidget *owner, const QString &text, int style, const QString &title) = 0;
    virtual void Beep() = 0;
    // "" when cancelled.
    virtual QString BrowseFolder(QWidget *owner, const QString &startFolder, const QString &title) = 0;
    // The chosen files (full paths); empty when cancelled.
    virtual QStringList OpenFiles(const FileDialogRequest &request) = 0;
};

// The implementation in force (not owned): the one a test installed; else, when the environment
// variable SONVALE_MESSAGE_LOG names a file, one that shows nothing, appends each box to that
// file as MessageLogLine and answers with the box's default button (dialogs are cancelled);
// else Qt dialogs.
UserInteraction &Interaction();
void SetInteraction(UserInteraction *ui);

// One line of the message log: title, TAB, style in decimal, TAB, text; in title and text a
// backslash is written "\\", a TAB "\t" and a line break (CR LF, CR or LF) "\n".
QString MessageLogLine(const QString &title, int style, const QString &text);

// "-dontask": message boxes are not shown; MsgBox answers with the default button.
bool DontAsk();
void SetDontAsk(bool on);

// The answer the default button gives for style (what MsgBox returns under "-dontask").
int DefaultAnswer(int style);

// A dialog that waits for the user's choice, opened where nobody attends the run ("-dontask",
// or the message log): true when it is to be answered with Cancel and not shown. The message
// log gets the dialog's line (its title, the OK/Cancel style and its text) then.
bool CancelUnattendedDialog(const QString &title, const QString &text);
// The same for a dialog that such a run answers with the choice it offers: true when nobody
// attends the run; the message log gets the dialog's line (title, OK style, text) then.
bool AnswerUnattendedDialog(const QString &title, const QString &text);

// While a help page works the program (a control or command it operates), the boxes and
// dialogs that opens stand above the help window, whatever owner the caller names: the window
// system is told so, the help window does not become their parent (it may go meanwhile).
class PageDriving {
public:
    explicit PageDriving(QWidget *helpWindow);
    ~PageDriving();
    PageDriving(const PageDriving &) = delete;
    PageDriving &operator=(const PageDriving &) = delete;

private:
    QPointer<QWidget> previous_;
};
// The shown help window that works the program now; nullptr when none.
QWidget *PageDrivingWindow();

// A message box that honours "-dontask". title "" = the program's title.
int MsgBox(const QString &text, int style = vbOKOnly, const QString &title = {}, QWidget *owner = nullptr);
// A message box shown even under "-dontask".
int MsgBoxAlways(const QString &text, int style = vbOKOnly, const QString &title = {},
                 QWidget *owner = nullptr);
void Beep();

// The folder dialog opened on startFolder; the chosen folder, "" when cancelled.
QString BrowseForFolder(QWidget *owner, const QString &startFolder, const QString &title);

// A classic filter ("Logs" NUL "*.log" NUL "All" NUL "*.*") as a Qt name filter list.
QStringList QtNameFilters(const QString &classicFilter);

} // namespace fw::forms
