#include "framework/forms/user_interaction.h"

#include "platform/shell/folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace fw::forms {

namespace {

QMessageBox::Icon IconOf(int style) {
    switch (style & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonSet {
    QList<QPair<QMessageBox::StandardButton, int>> buttons;
};

ButtonSet ButtonsOf(int style) {
    using B = QMessageBox;
    switch (style & 0x7) {
    case vbOKCancel:
        return {{{B::Ok, vbOK}, {B::Cancel, vbCancel}}};
    case vbAbortRetryIgnore:
        return {{{B::Abort, vbAbort}, {B::Retry, vbRetry}, {B::Ignore, vbIgnore}}};
    case vbYesNoCancel:
        return {{{B::Yes, vbYes}, {B::No, vbNo}, {B::Cancel, vbCancel}}};
    case vbYesNo:
        return {{{B::Yes, vbYes}, {B::No, vbNo}}};
    case vbRetryCancel:
        return {{{B::Retry, vbRetry}, {B::Cancel, vbCancel}}};
    default:
        return {{{B::Ok, vbOK}}};
    }
}

int DefaultIndex(int style) {
    if (style & vbDefaultButton3) return 2;
    if (style & vbDefaultButton2) return 1;
    return 0;
}

class QtInteraction : public UserInteraction {
public:
    int MessageBox(QWidget *owner, const QString &text, int style, const QString &title) override {
        QMessageBox box(IconOf(style), title, text, QMessageBox::NoButton, owner);
        // Without an owner the box stands above the window the user works in, also when that
        // window stays on top of others (a help page's link opened it). Only the window system
        // is told: that window may go while the box is open.
        const QPointer<QWidget> above = owner ? owner->window() : QApplication::activeWindow();
        if (above && (above->windowFlags() & Qt::WindowStaysOnTopHint))
            box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (!owner && above && above->windowHandle()) {
            box.winId();
            if (box.windowHandle()) box.windowHandle()->setTransientParent(above->windowHandle());
        }
        // Texts from answers, files, devices and web pages are shown as they stand, never as markup.
        box.setTextFormat(Qt::PlainText);
        // Wide enough for its title beside the frame's buttons (a short text makes a narrow box
        // whose title the window manager cuts).
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            const int need = QFontMetrics(box.font()).horizontalAdvance(title) * 6 / 5 + 100;
            const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
            label->setMinimumWidth(qMin(need, screen ? screen->availableGeometry().width() / 2 : need));
        }
        const ButtonSet set = ButtonsOf(style);
        for (const auto &b : set.buttons) box.addButton(b.first);
        const int def = qMin(DefaultIndex(style), int(set.buttons.size()) - 1);
        box.setDefaultButton(set.buttons[def].first);
        const int pressed = box.exec();
        for (const auto &b : set.buttons)
            if (b.first == pressed) return b.second;
        // Closed by its frame or Esc: the cancel-like answer, else the default.
        for (const auto &b : set.buttons)
            if (b.second == vbCancel || b.second == vbNo) return b.second;
        return set.buttons[def].second;
    }
    void Beep() override { QApplication::beep(); }
    QString BrowseFolder(QWidget *owner, const QString &startFolder, const QString &title) override {
        return QFileDialog::getExistingDirectory(owner, title, startFolder, QFileDialog::ShowDirsOnly);
    }
    QStringList OpenFiles(const FileDialogRequest &r) override {
        // A folder that is gone opens its nearest existing parent, with no name typed in.
        QString folder = r.initialFolder;
        while (!folder.isEmpty() && !QFileInfo(folder).isDir() && QFileInfo(folder).dir().path() != folder)
            folder = QFileInfo(folder).dir().path();
        QFileDialog dlg(r.owner, r.title, folder);
        // Patterns match whatever the letters' case ("x.Wav" among "*.wav").
        dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
        dlg.setFileMode(r.multiSelect ? QFileDialog::ExistingFiles
                                      : (r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
        const QStringList filters = QtNameFilters(r.filter);
        if (!filters.isEmpty()) {
            dlg.setNameFilters(filters);
            dlg.selectNameFilter(filters.value(qMax(0, r.filterIndex - 1)));
        }
        if (!r.proposedName.isEmpty()) dlg.selectFile(r.proposedName);
        if (dlg.exec() != QDialog::Accepted) return {};
        return dlg.selectedFiles();
    }
};

QtInteraction &QtDefault() {
    static QtInteraction q;
    return q;
}

// Unattended runs: every box goes to the file SONVALE_MESSAGE_LOG names and takes its default
// answer; dialogs count as cancelled.
class MessageLogInteraction : public UserInteraction {
public:
    void setFile(const QString &file) { file_ = file; }
    int MessageBox(QWidget *, const QString &text, int style, const QString &title) override {
        QFile f(file_);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(MessageLogLine(title, style, text).toUtf8());
        return DefaultAnswer(style);
    }
    void Beep() override {}
    QString BrowseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QStringList OpenFiles(const FileDialogRequest &) override { return {}; }

private:
    QString file_;
};

UserInteraction *MessageLogFromEnvironment() {
    static MessageLogInteraction log;
    const QString file = qEnvironmentVariable("SONVALE_MESSAGE_LOG");
    if (file.isEmpty()) return nullptr;
    log.setFile(file);
    return &log;
}

QString Escaped(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += QStringLiteral("\\n");
        } else
            out += c;
    }
    return out;
}

UserInteraction *g_interaction = nullptr;
bool g_dontAsk = false;

QString TitleOr(const QString &title) {
    if (!title.isEmpty()) return title;
    const QString product = shell::GetVersionInfo().productName;
    return product.isEmpty() ? QCoreApplication::applicationName() : product;
}

} // namespace

UserInteraction &Interaction() {
    if (g_interaction) return *g_interaction;
    if (UserInteraction *log = MessageLogFromEnvironment()) return *log;
    return QtDefault();
}

QString MessageLogLine(const QString &title, int style, const QString &text) {
    return Escaped(title) + u'\t' + QString::number(style) + u'\t' + Escaped(text) + u'\n';
}
void SetInteraction(UserInteraction *ui) {
    g_interaction = ui;
}

bool DontAsk() {
    return g_dontAsk;
}
void SetDontAsk(bool on) {
    g_dontAsk = on;
}

int DefaultAnswer(int style) {
    const ButtonSet set = ButtonsOf(style);
    return set.buttons[qMin(DefaultIndex(style), int(set.buttons.size()) - 1)].second;
}

bool CancelUnattendedDialog(const QString &title, const QString &text) {
    if (g_dontAsk) return true;
    if (g_interaction) return false; // a test answers dialogs itself
    UserInteraction *log = MessageLogFromEnvironment();
    if (!log) return false;
    log->MessageBox(nullptr, text, vbOKCancel, TitleOr(title));
    return true;
}

bool AnswerUnattendedDialog(const QString &title, const QString &text) {
    if (g_dontAsk) return true;
    if (g_interaction) return false;
    UserInteraction *log = MessageLogFromEnvironment();
    if (!log) return false;
    log->MessageBox(nullptr, text, vbOKOnly, TitleOr(title));
    return true;
}

int MsgBox(const QString &text, int style, const QString &title, QWidget *owner) {
    if (g_dontAsk) return DefaultAnswer(style);
    return MsgBoxAlways(text, style, title, owner);
}

int MsgBoxAlways(const QString &text, int style, const QString &title, QWidget *owner) {
    return Interaction().MessageBox(owner, text, style, TitleOr(title));
}

void Beep() {
    Interaction().Beep();
}

QString BrowseForFolder(QWidget *owner, const QString &startFolder, const QString &title) {
    return Interaction().BrowseFolder(owner, startFolder, title);
}

QStringList QtNameFilters(const QString &classicFilter) {
    QStringList parts = classicFilter.split(QChar(0));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &p : patterns) {
            p = p.trimmed();
            if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
        }
        out << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out;
}

} // namespace fw::forms
