// The Log file tab: a read-only view of a daily log, the log file dialog and the deletion of
// log files.
#include "framework/app_globals.h"
#include "framework/forms/mouse_pointer.h"
#include "framework/forms/user_interaction.h"
#include "framework/localizer.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextStream>

namespace rec {

using namespace fw::forms;

namespace {

constexpr int kLogCaption = 7010;
constexpr int kLogFilter = 7900; // %1: the separator of the filter's parts
constexpr int kPickTitle = 7910;
constexpr int kDeleteTitle = 7920;
constexpr int kLinesPerEventRun = 256;

// A daily log: its date as eight digits, "yyyymmdd.log".
bool IsDailyLogName(const QString &name) {
    static const QRegularExpression daily(QStringLiteral("^[0-9]{8}\\.log$"));
    return daily.match(name).hasMatch();
}

// Only the program's own logs may go: regular files right inside the log folder, named as a
// daily log or the encoders' log. Links are never followed.
bool IsDeletableLog(const QString &path, const QString &logFolder) {
    const QFileInfo fi(path);
    if (fi.isSymLink() || !fi.isFile()) return false;
    if (!IsDailyLogName(fi.fileName()) && fi.fileName() != QLatin1String("encode.log")) return false;
    const QString folder = QFileInfo(logFolder).canonicalFilePath();
    return !folder.isEmpty() && QFileInfo(fi.absolutePath()).canonicalFilePath() == folder;
}

FileDialogRequest LogDialog(QWidget *owner, int title) {
    FileDialogRequest r;
    r.owner = owner;
    r.filter = fw::FormatMsg(kLogFilter, {QString(QChar(0))});
    r.filterIndex = 1;
    r.title = fw::FormatMsg(title);
    r.initialFolder = fw::app().Paths[fw::LogFilePath];
    r.mustExist = true;
    return r;
}

} // namespace

QWidget *frmMain::BuildLogFilePage() {
    auto *page = new QWidget;
    auto *lay = new QVBoxLayout(page);
    fraLogFile = make::Frame(page, QStringLiteral("fraLogFile"), 2100, QStringLiteral(" Log file "));
    auto *g = new QGridLayout(fraLogFile);
    txtLogFile = make::Control(new QPlainTextEdit(fraLogFile), QStringLiteral("txtLogFile"), -1, 2110);
    txtLogFile->setReadOnly(true);
    txtLogFile->setFrameShape(QFrame::NoFrame);
    txtLogFile->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtLogFile->setFont(QFont(QStringLiteral("monospace")));
    cmdDeleteLogFiles = make::Button(fraLogFile, QStringLiteral("cmdDeleteLogFiles"), -1, 2120,
                                     QStringLiteral("Delete log files"));
    cmdOpenLogFile = make::Button(fraLogFile, QStringLiteral("cmdOpenLogFile"), -1, 2130,
                                  QStringLiteral("Select log file"));
    g->addWidget(txtLogFile, 0, 0, 1, 3);
    g->addWidget(cmdDeleteLogFiles, 1, 1);
    g->addWidget(cmdOpenLogFile, 1, 2);
    g->setColumnStretch(0, 1);
    lay->addWidget(fraLogFile);
    return page;
}

void frmMain::ConnectLogFileHandlers() {
    connect(cmdOpenLogFile, &QPushButton::clicked, this, [this] { cmdOpenLogFile_Click(); });
    connect(cmdDeleteLogFiles, &QPushButton::clicked, this, [this] { cmdDeleteLogFiles_Click(); });
}

// Timers keep running while a long log is read; a second request meanwhile is dropped.
void frmMain::ShowLogFile(const QString &path) {
    if (showingLog_) return;
    showingLog_ = true;
    clsMousePointer hourglass;
    cmdOpenLogFile->setEnabled(false);
    setUpdatesEnabled(false);
    txtLogFile->clear();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        QString text;
        for (int n = 1; !in.atEnd(); ++n) {
            text += in.readLine() + u'\n';
            if (n % kLinesPerEventRun == 0) QCoreApplication::processEvents();
        }
        txtLogFile->setPlainText(text);
        QTextCursor c = txtLogFile->textCursor();
        c.movePosition(QTextCursor::End);
        txtLogFile->setTextCursor(c);
        txtLogFile->verticalScrollBar()->setValue(txtLogFile->verticalScrollBar()->maximum());
    }
    cmdOpenLogFile->setEnabled(true);
    setUpdatesEnabled(true);
    showingLog_ = false;
}

void frmMain::cmdOpenLogFile_Click() {
    const QString path = PickLogFile();
    if (!path.isEmpty()) ShowLogFile(path);
}

// The log file dialog, proposing today's log; sets the frame's caption to the log's date or
// name. "" when cancelled.
QString frmMain::PickLogFile() {
    FileDialogRequest r = LogDialog(this, kPickTitle);
    r.proposedName = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
    const QStringList chosen = Interaction().OpenFiles(r);
    if (chosen.isEmpty()) return {};
    const QString path = chosen.first().trimmed();
    const QString name = QFileInfo(path).fileName();
    const QString caption = fw::FormatMsg(kLogCaption) + QStringLiteral("- ");
    if (IsDailyLogName(name))
        fraLogFile->setTitle(caption + name.left(4) + u'-' + name.mid(4, 2) + u'-' + name.mid(6, 2));
    else
        fraLogFile->setTitle(caption + name + u' ');
    return path;
}

// Every log chosen in the dialog is deleted at once, without a question; other files are
// left alone.
void frmMain::cmdDeleteLogFiles_Click() {
    FileDialogRequest r = LogDialog(this, kDeleteTitle);
    r.multiSelect = true;
    const QString folder = fw::app().Paths[fw::LogFilePath];
    for (const QString &path : Interaction().OpenFiles(r))
        if (IsDeletableLog(path, folder)) QFile::remove(path);
}

} // namespace rec
