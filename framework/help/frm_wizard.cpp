#include "framework/help/frm_wizard.h"

#include "framework/forms/form_registry.h"
#include "framework/forms/localize_controls.h"
#include "framework/forms/scale_form.h"
#include "framework/forms/user_interaction.h"
#include "framework/forms/window_frame.h"
#include "framework/help/help_bridge.h"
#include "framework/help/help_origin.h"
#include "framework/help/online_pages.h"
#include "framework/localizer.h"
#include "framework/web_engine_start.h"
#include "platform/ini/file_owner.h"
#include "platform/shell/folders.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace fw::help {

namespace {

PageElement ElementFrom(const QVariantMap &m) {
    PageElement e;
    e.tag = m.value(QStringLiteral("tag")).toString();
    e.name = m.value(QStringLiteral("name")).toString();
    e.type = m.value(QStringLiteral("type")).toString();
    auto optional = [&m](const char *key) -> std::optional<QString> {
        const QVariant v = m.value(QString::fromLatin1(key));
        if (!v.isValid() || v.isNull()) return std::nullopt;
        return v.toString();
    };
    e.command = optional("command");
    e.form = optional("form");
    e.index = optional("index");
    e.checked = m.value(QStringLiteral("checked")).toBool();
    return e;
}

// Every request of the help window's engine, its frames' and workers' included, goes past the
// window's rule of what help pages may load.
class HelpRequests : public QWebEngineUrlRequestInterceptor {
public:
    HelpRequests(QObject *parent, frmWizard *window) : QWebEngineUrlRequestInterceptor(parent), window_(window) {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override {
        const bool frame = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame;
        if (!window_ || !HelpWindowMayLoad(info.requestUrl(), frame, window_->HelpFolder(), window_->OnlineBase()))
            info.block(true);
    }

private:
    QPointer<frmWizard> window_;
};

// Page names the start page accepts are passed on percent-encoded as its url parameter.
QString UrlParameter(const QString &page) {
    return QString::fromLatin1(QUrl::toPercentEncoding(page));
}

} // namespace

frmWizard::frmWizard(WizardSettings settings)
    : Form(QStringLiteral("frmWizard")), settings_(std::move(settings)),
      dispatcher_(PageDispatcher::Hooks{[] { forms::Beep(); }, [this] { BringToTop(); }, [this] { raise(); },
                                        [this](const QString &url, bool online) { SetUrl(url, online); },
                                        [this] { return page_ ? page_->url().toString() : QString(); }}) {
    assistantActive_ = settings_.assistantActive ? settings_.assistantActive : &ownAssistantFlag_;
    forms::SetFormLocKey(this, 100000);
    setWindowTitle(QStringLiteral("Sonvale"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildWindow();
    procedures_.Add(QStringLiteral("SetUrl"), this, &frmWizard::SetUrl);
    procedures_.Add(QStringLiteral("SetUpdateURL"), this, &frmWizard::SetUpdateURL);
    qApp->installEventFilter(this);
}

frmWizard::~frmWizard() {
    if (qApp) qApp->removeEventFilter(this);
    // The page goes before its profile.
    if (objWebBrowser1) objWebBrowser1->setPage(nullptr);
    delete page_;
    page_ = nullptr;
}

void frmWizard::BuildWindow() {
    resize(600, 520);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The window takes exactly half the work area, however narrow that is.
    outer->setSizeConstraint(QLayout::SetNoConstraint);

    picTop = forms::Named(new QFrame(this), QStringLiteral("picTop"));
    forms::SetLocKey(picTop, 100100);
    auto *top = new QHBoxLayout(picTop);
    top->setContentsMargins(4, 3, 4, 3);
    txtSearch = forms::Named(new QLineEdit(picTop), QStringLiteral("txtSearch"));
    forms::SetLocKey(txtSearch, 100110);
    QFont bold = txtSearch->font();
    bold.setBold(true);
    txtSearch->setFont(bold);
    QPalette pal = txtSearch->palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 0xC0));
    txtSearch->setPalette(pal);
    cmdSearch = forms::Named(new QPushButton(QStringLiteral("Search"), picTop), QStringLiteral("cmdSearch"));
    forms::SetLocKey(cmdSearch, 100120);
    cmdSearch->setEnabled(false);
    top->addWidget(txtSearch, 1);
    top->addWidget(cmdSearch);

    picTopRight = forms::Named(new QWidget(picTop), QStringLiteral("picTopRight"));
    auto *right = new QHBoxLayout(picTopRight);
    right->setContentsMargins(0, 0, 0, 0);
    cmdOnOffline =
        forms::Named(new QPushButton(QStringLiteral("Online"), picTopRight), QStringLiteral("cmdOnOffline"));
    forms::SetLocKey(cmdOnOffline, 100130);
    cmdWizard =
        forms::Named(new QPushButton(QStringLiteral("Assistant"), picTopRight), QStringLiteral("cmdWizard"));
    forms::SetLocKey(cmdWizard, 100140);
    cmdPrint =
        forms::Named(new QPushButton(QStringLiteral("Print"), picTopRight), QStringLiteral("cmdPrint"));
    forms::SetLocKey(cmdPrint, 100150);
    right->addWidget(cmdOnOffline);
    right->addWidget(cmdWizard);
    right->addWidget(cmdPrint);
    const Qt::ArrowType arrows[2] = {Qt::LeftArrow, Qt::RightArrow};
    const QString tips[2] = {QStringLiteral("Back to last page"), QStringLiteral("Forward to next page")};
    for (int i = 0; i < 2; ++i) {
        cmdMove[i] = forms::Named(new QToolButton(picTopRight), QStringLiteral("cmdMove"), i);
        forms::SetLocKey(cmdMove[i], 100160 + 10 * i);
        cmdMove[i]->setArrowType(arrows[i]);
        cmdMove[i]->setAutoRaise(true);
        cmdMove[i]->setToolTip(tips[i]);
        cmdMove[i]->setEnabled(false);
        right->addWidget(cmdMove[i]);
    }
    top->addWidget(picTopRight);
    outer->addWidget(picTop);

    lblNotice = forms::Named(new QLabel(this), QStringLiteral("lblNotice"));
    lblNotice->setWordWrap(true);
    lblNotice->setContentsMargins(6, 3, 6, 3);
    lblNotice->setStyleSheet(QStringLiteral("background: #fff3c4; color: #5a4500;"));
    lblNotice->setVisible(false);
    outer->addWidget(lblNotice);

    Line1 = forms::Named(new QFrame(this), QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    outer->addWidget(Line1);

    tmrUnload = new forms::VbTimer(this, QStringLiteral("tmrUnload"), 15000);
    tmrUnload->SetEnabled(false);
    connect(tmrUnload, &QTimer::timeout, this, [this] {
        tmrUnload->SetEnabled(false);
        Unload();
    });

    connect(txtSearch, &QLineEdit::textChanged, this,
            [this](const QString &text) { cmdSearch->setEnabled(text.size() > 2); });
    if (settings_.buttonsActOnClick) {
        for (QPushButton *b : {cmdSearch, cmdWizard, cmdPrint})
            connect(b, &QPushButton::clicked, this, [this, b] { ToolbarMouseUp(b); });
        connect(txtSearch, &QLineEdit::returnPressed, this, [this] {
            if (cmdSearch->isEnabled()) cmdSearch->click();
        });
    } else {
        for (QPushButton *b : {cmdSearch, cmdWizard, cmdPrint}) b->installEventFilter(this);
    }
    connect(cmdMove[0], &QToolButton::clicked, this, [this] {
        if (objWebBrowser1) objWebBrowser1->back();
    });
    connect(cmdMove[1], &QToolButton::clicked, this, [this] {
        if (objWebBrowser1) objWebBrowser1->forward();
    });
}

bool frmWizard::EnsureBrowser() {
    if (page_) return true;
    if (!PrepareWebEngine()) {
        LogWebEngineMissing(QStringLiteral("Help window"));
        return false;
    }
    // An off-the-record profile of its own: help pages leave no cookies or cache behind.
    profile_ = new QWebEngineProfile(this);
    profile_->setUrlRequestInterceptor(new HelpRequests(profile_, this));
    page_ = new QWebEnginePage(profile_, this);
    objWebBrowser1 = forms::Named(new QWebEngineView(this), QStringLiteral("objWebBrowser1"));
    objWebBrowser1->setPage(page_);
    objWebBrowser1->setContextMenuPolicy(Qt::NoContextMenu);
    static_cast<QVBoxLayout *>(layout())->addWidget(objWebBrowser1, 1);

    bridge_ = new HelpBridge(
        [this](const QVariant &v, const QVariant &b, const QVariantList &e) { return BindPage(v, b, e); },
        [this](const QVariantMap &e) { ElementClicked(e, *ControlForwarder); },
        [this](const QVariantMap &e) { ElementClicked(e, *CommandForwarder); }, this);
    channel_ = new QWebChannel(this);
    channel_->registerObject(QStringLiteral("sonvaleHelp"), bridge_);
    page_->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);
    QWebEngineScript bind;
    bind.setName(QStringLiteral("sonvale-help-binding"));
    bind.setWorldId(QWebEngineScript::ApplicationWorld);
    bind.setInjectionPoint(QWebEngineScript::DocumentReady);
    bind.setRunsOnSubFrames(false);
    bind.setSourceCode(BridgeScript());
    page_->scripts().insert(bind);

    auto history = [this] {
        cmdMove[0]->setEnabled(page_->action(QWebEnginePage::Back)->isEnabled());
        cmdMove[1]->setEnabled(page_->action(QWebEnginePage::Forward)->isEnabled());
    };
    connect(page_->action(QWebEnginePage::Back), &QAction::changed, this, history);
    connect(page_->action(QWebEnginePage::Forward), &QAction::changed, this, history);
    connect(page_, &QWebEnginePage::titleChanged, this, &frmWizard::TitleChanged);
    connect(page_, &QWebEnginePage::loadingChanged, this, &frmWizard::LoadingChanged);
    connect(profile_, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest *d) {
        // Files offered by the help pages (encoders) land in the program's data folder;
        // other pages cannot put files there.
        if (!PageTrusted()) return d->cancel();
        d->setDownloadDirectory(profile_->downloadPath());
        d->accept();
    });
    if (!dataFolder_.isEmpty()) profile_->setDownloadPath(dataFolder_);
    page_->load(QUrl(QStringLiteral("about:blank")));
    return true;
}

void frmWizard::Form_Load() {
    const QString appData = shell::SpecialFolderPath(shell::CSIDL_COMMON_APPDATA | shell::CSIDL_FLAG_CREATE);
    const QString name = shell::ProgramName().isEmpty() ? QStringLiteral("sonvale") : shell::ProgramName();
    if (!appData.isEmpty()) {
        dataFolder_ = appData + u'/' + name;
        if (QDir().mkpath(dataFolder_)) safefile::KeepFolderOwner(dataFolder_);
        if (profile_) profile_->setDownloadPath(dataFolder_);
    }
    TitleChanged(QString());
    forms::LocalizeControls(this);
    forms::ScaleForm(this, false);
    cmdOnOffline->setVisible(false);
    const QString &product = shell::GetVersionInfo().productName;
    localPages_ = ReadLocalPages(settings_.programFolder + u'/' + product + QStringLiteral(".nav"));
    helpFolder_ = ChooseHelpFolder(settings_.programFolder, shell::GetVersionInfo().major, fw::Language());
    FetchOnlinePages();
}

void frmWizard::Form_Unload(bool &cancel) {
    Q_UNUSED(cancel)
    if (objWebBrowser1) objWebBrowser1->hide();
    *assistantActive_ = false;
}

QString frmWizard::OnlineBase() const {
    return fw::FormatMsg(QStringLiteral("onlinehelp"));
}

QWebEnginePage *frmWizard::Page() {
    EnsureBrowser();
    return page_;
}

bool frmWizard::PageTrusted() const {
    return !updateMode_ && page_ && IsTrustedHelpPage(page_->url(), helpFolder_, OnlineBase());
}

void frmWizard::SetOnlinePages(const NavList &pages) {
    onlinePages_ = pages;
    if (dispatcher_.OnlineMode) dispatcher_.ActivePages = onlinePages_;
}

void frmWizard::FetchOnlinePages() {
    const QString base = OnlineBase();
    if (base.isEmpty()) return;
    const QString product = shell::GetVersionInfo().productName;
    FetchOnlinePageList(QUrl(base + product + QStringLiteral(".nav")), this, [this](const QString &text) {
        if (!text.isEmpty()) SetOnlinePages(ParseOnlinePages(text));
    });
}

void frmWizard::SetUrl(QString URL, bool online) {
    EndUpdateMode();
    // The page browser and its engine are made for the first page shown.
    if (!EnsureBrowser()) {
        QMetaObject::invokeMethod(
            this, [this] { Unload(); }, Qt::QueuedConnection);
        return;
    }
    dispatcher_.OnlineMode = online;
    dispatcher_.ActivePages = online ? onlinePages_ : localPages_;
    if (!ControlForwarder) ControlForwarder = std::make_unique<clsForward>();
    if (!CommandForwarder) CommandForwarder = std::make_unique<clsForward>();
    ControlForwarder->SetDestination(this, QStringLiteral("DispatchControl"));
    CommandForwarder->SetDestination(this, QStringLiteral("DispatchCommand"));
    // Shown first, so that the frame's size is known when the window is placed.
    Show();
    PlaceBesideCaller();
    raise();
    // Shown, it is the active window, as a window is that the user just opened. Asked for
    // here, the activation comes after any the window that opened it still has waiting for
    // its own first showing (the main window at start), so that one cannot cover it.
    activateWindow();
    lastUrl_ = URL;
    Navigate(URL, online);
}

void frmWizard::Navigate(const QString &URL, bool online) {
    if (!page_) return;
    if (online && onlineUnreachable_) {
        online = false;
        dispatcher_.OnlineMode = false;
        dispatcher_.ActivePages = localPages_;
    }
    if (online) {
        lblNotice->setVisible(false);
        page_->load(QUrl(OnlineBase() + QStringLiteral("start.htm?url=") + UrlParameter(URL)));
        return;
    }
    // The online search has no local counterpart but the local search page.
    const QString page = URL.startsWith(QStringLiteral("search.php"), Qt::CaseInsensitive)
                             ? QStringLiteral("search.htm")
                             : URL;
    QUrl start = QUrl::fromLocalFile(helpFolder_ + QStringLiteral("start.htm"));
    start.setQuery(QStringLiteral("url=") + UrlParameter(page));
    page_->load(start);
}

void frmWizard::LoadingChanged(const QWebEngineLoadingInfo &info) {
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || updateMode_ || !dispatcher_.OnlineMode)
        return;
    const auto domain = info.errorDomain();
    if (domain != QWebEngineLoadingInfo::ConnectionErrorDomain &&
        domain != QWebEngineLoadingInfo::DnsErrorDomain &&
        domain != QWebEngineLoadingInfo::CertificateErrorDomain)
        return;
    // Without the online help site the pages come from this computer, and the window says so.
    onlineUnreachable_ = true;
    dispatcher_.OnlineMode = false;
    dispatcher_.ActivePages = localPages_;
    lblNotice->setText(fw::FormatMsg(100180));
    lblNotice->setVisible(!lblNotice->text().isEmpty());
    Navigate(lastUrl_, false);
}

void frmWizard::PlaceBesideCaller() {
    QWidget *caller = nullptr;
    for (forms::Form *f : forms::FormRegistry::Instance().LoadedForms())
        if (f != this && f->isVisible() && f->isEnabled()) {
            caller = f;
            break;
        }
    if (!caller) return;
    const QScreen *screen = caller->screen() ? caller->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = forms::FrameGeometry(caller);
    const int centre = frame.left() + frame.width() / 2;
    const int middle = area.left() + area.width() / 2;
    const int half = area.width() / 2;
    const int left = centre > middle ? area.left() : area.left() + half;
    // A small window that stays on top of everything (the recorder's cover window) would lie
    // over the help text: the help starts below it.
    int top = area.top();
    const QRect side(left, area.top(), half, area.height());
    for (forms::Form *f : forms::FormRegistry::Instance().LoadedForms()) {
        if (f == this || f == caller || !f->isVisible() || !(f->windowFlags() & Qt::WindowStaysOnTopHint))
            continue;
        const QRect g = forms::FrameGeometry(f);
        if (g.intersects(side) && g.bottom() + 1 + 4 - area.top() <= area.height() / 4)
            top = qMax(top, g.bottom() + 1 + 4);
    }
    placeTarget_ = QRect(left, top, half, area.bottom() + 1 - top);
    placedExtra_ = QSize(-1, -1);
    // The place is taken again with the frame once it is known, so that the frame fits the half.
    placeSettle_->start([this] { ApplyPlace(); });
}

void frmWizard::ApplyPlace() {
    if (!isVisible() || placeTarget_.isEmpty()) return;
    // The frame takes the half; the client area is what is left inside it.
    const QMargins margins = forms::FrameMargins(this);
    const QSize extra(margins.left() + margins.right(), margins.top() + margins.bottom());
    if (extra == placedExtra_) return;
    placedExtra_ = extra;
    setGeometry(QRect(placeTarget_.topLeft() + QPoint(margins.left(), margins.top()),
                      QSize(qMax(100, placeTarget_.width() - extra.width()),
                            qMax(100, placeTarget_.height() - extra.height()))));
}

void frmWizard::TitleChanged(const QString &title) {
    const bool blank = title.isEmpty() || title == u"about:blank";
    setWindowTitle(blank ? fw::FormatMsg(QString::number(100000)) : title);
}

QVariantList frmWizard::BindPage(const QVariant &version, const QVariant &baseForm,
                                 const QVariantList &elements) {
    bound_ = false;
    if (!PageTrusted() || version.isNull() || PageVersion(version.toString()) <= 1) {
        Q_EMIT PageChecked(false, 0);
        return {};
    }
    dispatcher_.BaseForm = baseForm.isNull() ? QStringLiteral("frmMain") : baseForm.toString();
    bound_ = true;
    QVariantList answer;
    int count = 0;
    for (const QVariant &v : elements) {
        const ElementBinding b = dispatcher_.Bind(ElementFrom(v.toMap()));
        QVariantMap m;
        m[QStringLiteral("handler")] = int(b.handler);
        m[QStringLiteral("mirror")] = b.mirror;
        m[QStringLiteral("checked")] = b.checked;
        m[QStringLiteral("disabled")] = b.disabled;
        m[QStringLiteral("addClickCommand")] = b.addClickCommand;
        answer << m;
        if (b.handler != ElementBinding::None) ++count;
    }
    Q_EMIT PageChecked(true, count);
    return answer;
}

void frmWizard::ElementClicked(const QVariantMap &element, const clsForward &forwarder) {
    // Checked again: the page shown now must still be one that may drive the program.
    if (!bound_ || !PageTrusted()) return;
    activeElement_ = ElementFrom(element);
    try {
        forwarder.DefaultMethod();
    } catch (const vb::Error &) {
    }
}

void frmWizard::DispatchControl() {
    const forms::PageDriving driving(this);
    dispatcher_.DispatchControl(activeElement_);
}

void frmWizard::DispatchCommand() {
    const forms::PageDriving driving(this);
    dispatcher_.DispatchCommand(activeElement_);
}

void frmWizard::BringToTop() {
    if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        show();
    }
    raise();
}

bool frmWizard::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == cmdSearch || watched == cmdWizard || watched == cmdPrint)) {
        auto *me = static_cast<QMouseEvent *>(event);
        auto *button = static_cast<QWidget *>(watched);
        if (me->button() == Qt::LeftButton && button->isEnabled() &&
            button->rect().contains(me->position().toPoint()))
            ToolbarMouseUp(watched);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return Form::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this) return false;
    // Seen once, at the widget that has the focus (or at the window itself).
    if (watched != QApplication::focusWidget() && watched != focusWidget() && watched != this) return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    if (keyBusy_) return false;
    keyBusy_ = true;
    const bool handled = HandleKey(ke->key(), ke->modifiers());
    keyBusy_ = false;
    return handled;
}

bool frmWizard::HandleKey(int key, Qt::KeyboardModifiers mods) {
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (key) {
    case Qt::Key_Escape:
        Unload();
        return true;
    case Qt::Key_F1:
        SetUrl(QStringLiteral("index.htm"), dispatcher_.OnlineMode);
        return true;
    case Qt::Key_F2:
        *assistantActive_ = true;
        SetUrl(QStringLiteral("wizard.htm"), dispatcher_.OnlineMode);
        return true;
    case Qt::Key_F3:
        SetUrl(QStringLiteral("search.htm"), true);
        return true;
    default:
        return false;
    }
}

void frmWizard::ToolbarMouseUp(QObject *button) {
    if (button == cmdSearch) {
        SetUrl(QStringLiteral("search.php?s=") +
                   QString::fromLatin1(QUrl::toPercentEncoding(txtSearch->text())),
               true);
    } else if (button == cmdWizard) {
        *assistantActive_ = true;
        SetUrl(QStringLiteral("wizard.htm"), dispatcher_.OnlineMode);
    } else if (button == cmdPrint) {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted && objWebBrowser1) objWebBrowser1->print(&printer);
    }
}

void InstallHelpWindow(WizardSettings settings) {
    forms::FormRegistry::Instance().SetMaker(QStringLiteral("frmWizard"),
                                             [settings] { return new frmWizard(settings); });
}

bool HandleHelpKey(int key, Qt::KeyboardModifiers mods, const QString &tag, bool *assistantActive) {
    const bool alt = mods & Qt::AltModifier;
    QString page;
    bool online = true;
    switch (key) {
    case Qt::Key_F1:
        page = tag + QStringLiteral(".htm");
        online = !alt;
        break;
    case Qt::Key_F2:
        if (assistantActive) *assistantActive = true;
        page = QStringLiteral("wizard.htm");
        online = !alt;
        break;
    case Qt::Key_F3:
        page = QStringLiteral("search.htm");
        break;
    case Qt::Key_F12:
        page = tag + QStringLiteral(".htm");
        break;
    default:
        return false;
    }
    try {
        forms::CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUrl"), {page, online});
    } catch (const vb::Error &) {
    }
    return true;
}

} // namespace fw::help
