// The Log file tab: a read-only view of a daily log.
#include "framework/forms/mouse_pointer.h"
#include "recorder/ui/control_factory.h"
#include "recorder/ui/frm_main.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextStream>

namespace rec {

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

void frmMain::ShowLogFile(const QString &path) {
    fw::forms::clsMousePointer hourglass;
    cmdOpenLogFile->setEnabled(false);
    txtLogFile->setUpdatesEnabled(false);
    txtLogFile->clear();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        QString text;
        while (!in.atEnd()) {
            text += in.readLine() + QStringLiteral("\r\n");
            QCoreApplication::processEvents();
        }
        txtLogFile->setPlainText(text);
        txtLogFile->verticalScrollBar()->setValue(txtLogFile->verticalScrollBar()->maximum());
        QTextCursor c = txtLogFile->textCursor();
        c.movePosition(QTextCursor::End);
        txtLogFile->setTextCursor(c);
    }
    cmdOpenLogFile->setEnabled(true);
    txtLogFile->setUpdatesEnabled(true);
}

} // namespace rec
