#include "framework/forms/user_interaction.h"

#include "platform/shell/folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>

#include <algorithm>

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

// A message box that shows its whole text: Qt wraps a long text at words, but cuts a word
// longer than the line (a path) and sizes a short text's box narrower than its title needs
// beside the frame's buttons (the window manager then cuts the title). Once Qt has sized it,
// it is widened for both, up to the screen's width, and the text wraps in that width.
class FittedMessageBox : public QMessageBox {
public:
    FittedMessageBox(Icon icon, const QString &title, const QString &text, QWidget *owner)
        : QMessageBox(icon, title, text, NoButton, owner) {}

protected:
    void showEvent(QShowEvent *event) override {
        QMessageBox::showEvent(event);
        Fit();
    }
    // Qt sizes the box anew at a layout request: it keeps the size it was given.
    bool event(QEvent *event) override {
        const bool done = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && fitted_.isValid() && size() != fitted_) {
            if (label_) label_->setWordWrap(wrapped_);
            setFixedSize(fitted_);
            QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
        }
        return done;
    }

private:
    void Relayout() {
        layout()->invalidate();
        layout()->activate();
    }
    void Fit() {
        label_ = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!label_ || !where || !layout()) return;
        Relayout();
        const QFontMetrics fm(label_->font());
        int word = 0;
        for (const QString &w :
             label_->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            word = qMax(word, fm.horizontalAdvance(w));
        const QMargins m = label_->contentsMargins();
        const int labelNeed = word + m.left() + m.right() + label_->indent() + 2 * label_->margin() + 2;
        const int screenWidth = where->availableGeometry().width();
        const int titleNeed =
            qMin(QFontMetrics(font()).horizontalAdvance(windowTitle()) * 6 / 5 + 100, screenWidth / 2);
        const int wanted =
            qMin(std::max({width(), titleNeed, width() - label_->width() + labelNeed}), screenWidth - 16);
        if (wanted > width()) {
            label_->setWordWrap(true);
            Relayout();
            setFixedSize(wanted, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(wanted)
                                                               : layout()->totalMinimumSize().height());
        }
        // At a fractional scale the rounding can leave the label a pixel short of its text.
        for (int round = 0; round < 3; ++round) {
            Relayout();
            const int shortOfWidth = label_->wordWrap() ? 0 : label_->sizeHint().width() - label_->width();
            const int shortOfHeight =
                (label_->wordWrap() ? label_->heightForWidth(label_->width()) : label_->sizeHint().height()) -
                label_->height();
            if (shortOfWidth <= 0 && shortOfHeight <= 0) break;
            setFixedSize(width() + qMax(0, shortOfWidth), height() + qMax(0, shortOfHeight));
        }
        // The window system's size, in device pixels, comes back rounded down to whole logical
        // pixels at such a scale: a pixel more leaves the label its own.
        const qreal scale = devicePixelRatioF();
        if (scale != qreal(int(scale))) setFixedSize(width() + 1, height() + 1);
        fitted_ = size();
        wrapped_ = label_->wordWrap();
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }

    QPointer<QLabel> label_;
    QSize fitted_;
    bool wrapped_ = false;
};

QPointer<QWidget> g_pageDriver;

// A window without an owner put above another, also when that one stays on top of others. Only
// the window system is told: that window may go while the dialog is open.
void StandAbove(QWidget &dialog, QWidget *above) {
    if (!above) return;
    if (above->windowFlags() & Qt::WindowStaysOnTopHint) dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (!above->windowHandle()) return;
    dialog.winId();
    if (dialog.windowHandle()) dialog.windowHandle()->setTransientParent(above->windowHandle());
}

class QtInteraction : public UserInteraction {
public:
    int MessageBox(QWidget *owner, const QString &text, int style, const QString &title) override {
        // A help page's doing stands above the help window; a box without an owner above the
        // window the user works in.
        QWidget *driver = PageDrivingWindow();
        if (driver) owner = nullptr;
        FittedMessageBox box(IconOf(style), title, text, owner);
        const QPointer<QWidget> above =
            driver ? driver : (owner ? owner->window() : QApplication::activeWindow());
        if (owner) {
            if (above && (above->windowFlags() & Qt::WindowStaysOnTopHint))
                box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        } else {
            StandAbove(box, above);
        }
        // Texts from answers, files, devices and web pages are shown as they stand, never as markup.
        box.setTextFormat(Qt::PlainText);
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
        QWidget *driver = PageDrivingWindow();
        if (!driver)
            return QFileDialog::getExistingDirectory(owner, title, startFolder, QFileDialog::ShowDirsOnly);
        QFileDialog dlg(nullptr, title, startFolder);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        dlg.setWindowModality(Qt::ApplicationModal);
        StandAbove(dlg, driver);
        if (dlg.exec() != QDialog::Accepted) return {};
        return dlg.selectedFiles().value(0);
    }
    QStringList OpenFiles(const FileDialogRequest &r) override {
        // A folder that is gone opens its nearest existing parent, with no name typed in.
        QString folder = r.initialFolder;
        while (!folder.isEmpty() && !QFileInfo(folder).isDir() && QFileInfo(folder).dir().path() != folder)
            folder = QFileInfo(folder).dir().path();
        QWidget *driver = PageDrivingWindow();
        QFileDialog dlg(driver ? nullptr : r.owner, r.title, folder);
        if (driver) {
            dlg.setWindowModality(Qt::ApplicationModal);
            StandAbove(dlg, driver);
        }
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

PageDriving::PageDriving(QWidget *helpWindow) : previous_(g_pageDriver) {
    g_pageDriver = helpWindow;
}
PageDriving::~PageDriving() {
    g_pageDriver = previous_;
}

QWidget *PageDrivingWindow() {
    return g_pageDriver && g_pageDriver->isVisible() ? g_pageDriver.data() : nullptr;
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
