// frmMain's window: its controls and layout, start-up and shutdown with the placement in the
// registry, keys and the system menu, the settings panel.
#include "web-host/host_window.h"

#include "base/clock.h"
#include "framework/forms/scale_form.h"
#include "framework/forms/user_interaction.h"
#include "framework/forms/window_frame.h"
#include "framework/hardcore_tools.h"
#include "framework/registry_settings.h"
#include "web-host/proxy_forwarder.h"
#include "web-host/start_location.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <unistd.h>

namespace webhost {

using fw::forms::Named;

namespace {

QList<int> SplitPlacement(const QString &text) {
    const QStringList parts = text.split(u';');
    QList<int> out;
    for (int i = 0; i < 4; ++i) out << parts.value(i).trimmed().toInt();
    return out;
}

} // namespace

frmMain::frmMain(const HostKind &kind, const QString &commandLine,
                 std::shared_ptr<const ConfinedFolders> folders, ProxyForwarder *forwarder)
    : fw::forms::Form(QStringLiteral("frmMain")), kind_(kind), commandLine_(commandLine),
      folders_(std::move(folders)), forwarder_(forwarder),
      connectionStore_(std::make_unique<ConnectionStore>()),
      proxy_(std::make_unique<ProxySwitch>(*connectionStore_)) {
    quitAction_ = [] {
        std::fflush(nullptr);
        ::_exit(0);
    };
    if (forwarder_) {
        forwarder_->setRouter([this](const QUrl &url, QObject *context, ProxyForwarder::Done done) {
            proxy_->route(url, context, std::move(done));
        });
        forwarder_->setObserver([this](const QUrl &url, int status, int netError) {
            QTimer::singleShot(0, this,
                               [this, url, status, netError] { frameRequestFailed(url, status, netError); });
        });
    }
    buildControls();
    objScriptControl.setLanguage(QStringLiteral("VBScript"));
}

frmMain::~frmMain() {
    // The interceptors call into this window, which goes before the pages.
    for (QWebEngineView *b : objBrowser)
        if (b) b->page()->setUrlRequestInterceptor(nullptr);
    if (forwarder_) {
        forwarder_->setRouter({});
        forwarder_->setObserver({});
    }
    qApp->removeEventFilter(this);
}

void frmMain::buildControls() {
    setWindowTitle(kind_.caption);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    if (!kind_.player) {
        // Borderless and on top, no maximise button.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }

    picLogo = Named(new QLabel(this), QStringLiteral("picLogo"));
    picLogo->move(16, 32);
    picLogo->setVisible(kind_.player);
    Label1[0] = Named(
        new QLabel(QStringLiteral("Bitte warten Sie einen Moment während ich die Anwendung lade."), this),
        QStringLiteral("Label1"), 0);
    Label1[1] =
        Named(new QLabel(QStringLiteral("Please wait a moment while I'm loading the application."), this),
              QStringLiteral("Label1"), 1);
    for (int i = 0; i < 2; ++i) {
        QFont f = Label1[std::size_t(i)]->font();
        f.setBold(true);
        Label1[std::size_t(i)]->setFont(f);
        Label1[std::size_t(i)]->setStyleSheet(QStringLiteral("color: #008080; background: transparent;"));
        Label1[std::size_t(i)]->move(16, i == 0 ? 64 : 84);
        Label1[std::size_t(i)]->adjustSize();
    }

    createBrowsers();

    if (kind_.player) {
        tmrError = new fw::forms::VbTimer(this, QStringLiteral("tmrError"), 1000);
        tmrScript = new fw::forms::VbTimer(this, QStringLiteral("tmrScript"), 100);
        connect(tmrError, &QTimer::timeout, this, &frmMain::tmrError_Timer);
        connect(tmrScript, &QTimer::timeout, this, &frmMain::tmrScript_Timer);

        picCommand = Named(new QWidget(this), QStringLiteral("picCommand"));
        picCommand->setGeometry(0, 0, width(), 192 / 15);
        // A bar of its own colour: the labels on it are transparent, the browsers below are not.
        picCommand->setAutoFillBackground(true);
        const QString captions[3] = {QStringLiteral("Settings · Einstellungen"),
                                     QStringLiteral("\u25BC                    \u25BC"),
                                     QStringLiteral("\u25B2                    \u25B2")};
        for (int i = 0; i < 3; ++i) {
            auto *l = Named(new QLabel(captions[i], picCommand), QStringLiteral("lblSettings"), i);
            l->setAlignment(Qt::AlignCenter);
            l->setAttribute(Qt::WA_TranslucentBackground);
            l->setGeometry(0, i == 0 ? 0 : (i == 1 ? 36 : 24) / 15, 4512 / 15, 240 / 15);
            lblSettings[std::size_t(i)] = l;
            fw::forms::OnWidgetClick(l, [this, i] { lblSettings_Click(i); });
        }
        lblSettings[2]->setVisible(false);

        picSettings = Named(new QWidget(this), QStringLiteral("picSettings"));
        picSettings->setGeometry(240 / 15, 432 / 15, 4800 / 15, 1128 / 15);
        picSettings->setAutoFillBackground(true);
        QPalette sp = picSettings->palette();
        sp.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE0)); // &H00E0FFFF&: BGR
        picSettings->setPalette(sp);
        picSettings->setVisible(false);
        cmdCloseSettings =
            Named(new QLineEdit(QStringLiteral("\u2715"), picSettings), QStringLiteral("cmdCloseSettings"));
        cmdCloseSettings->setReadOnly(true);
        cmdCloseSettings->setFrame(false);
        cmdCloseSettings->setCursor(Qt::ArrowCursor);
        cmdCloseSettings->setGeometry(4644 / 15, 24 / 15, 144 / 15 + 4, 144 / 15 + 4);
        cmdCloseSettings->installEventFilter(this);
        Frame1 = Named(new QGroupBox(QStringLiteral(" Settings · Einstellungen "), picSettings),
                       QStringLiteral("Frame1"));
        Frame1->setGeometry(180 / 15, 60 / 15, 4452 / 15, 912 / 15);
        chkUseProxy =
            Named(new QCheckBox(QStringLiteral("Für einige Anbieter Proxy-Server verwenden\\r\\nUse proxy "
                                               "server for some providers"),
                                Frame1),
                  QStringLiteral("chkUseProxy"));
        chkUseProxy->setGeometry(180 / 15, 240 / 15, 4152 / 15, 492 / 15 + 8);
        connect(chkUseProxy, &QCheckBox::toggled, this, &frmMain::chkUseProxy_Click);
    }

    // The system menu, ours: the window commands and, in the player, the browser items.
    systemMenu_ = new QMenu(this);
    systemMenu_->setObjectName(QStringLiteral("SystemMenu"));
    systemMenu_->addAction(QStringLiteral("&Restore"), this, [this] { showNormal(); });
    systemMenu_->addAction(QStringLiteral("&Move"), this, [this] {
        if (windowHandle()) windowHandle()->startSystemMove();
    });
    systemMenu_->addAction(QStringLiteral("Mi&nimize"), this, [this] { showMinimized(); });
    if (kind_.player) systemMenu_->addAction(QStringLiteral("Ma&ximize"), this, [this] { showMaximized(); });
    systemMenu_->addSeparator();
    systemMenu_->addAction(QStringLiteral("&Close\tAlt+F4"), this,
                           [this] { Unload(fw::forms::vbFormControlMenu); });
}

void frmMain::Form_Load() {
    // 1. The stored placement, as read at start.
    mtFormSizeAndPosition =
        fw::GetSettingHKCU(QStringLiteral("Form"), QStringLiteral("Pos"), QString()).toString();
    mlFormState = fw::GetSettingHKCU(QStringLiteral("Form"), QStringLiteral("State"), 0).toInt();
    if (kind_.player) {
        // 2. and 3.
        chkUseProxy->setText(chkUseProxy->text().replace(QLatin1String("\\r\\n"), QLatin1String("\n")));
        // The panel grows where the font needs more room than the design gave its caption.
        fw::forms::ScaleForm(picSettings, false);
        fw::forms::SetCheckValue(
            chkUseProxy,
            fw::GetSettingHKCU(QStringLiteral("Flags"), QStringLiteral("UseProxy"), 0).toInt() ? 1 : 0);
        // 4.
        // The arrows stand either side of the caption in any font: as many blanks between
        // them as the caption is wide.
        for (int i : {1, 2}) {
            QLabel *l = lblSettings[std::size_t(i)];
            const QString arrow = l->text().left(1);
            const QFontMetrics fm = l->fontMetrics();
            const int gap = fm.horizontalAdvance(lblSettings[0]->text()) + 2 * fm.horizontalAdvance(u' ');
            QString blanks(20, u' ');
            while (fm.horizontalAdvance(blanks) < gap) blanks += u' ';
            l->setText(arrow + blanks + arrow);
        }
        picCommand->setFixedHeight(commandBarHeight());
        objBrowser[0]->move(0, commandBarHeight());
        objBrowser[1]->move(0, 0);
        objBrowser[2]->move(0, 0);
    } else {
        for (QWebEngineView *b : objBrowser) b->move(0, 0);
    }
    // 5.
    for (QString &code : HostCode) code.clear();
    // 7. Placement: left and top when both are stored, the outer size always 600 x 200.
    placeFromStoredPosition();
    // 8. The browser items of the system menu (player only).
    if (kind_.player) {
        systemMenu_->addSeparator();
        for (int n = 0; n < kBrowserCount; ++n) {
            systemMenu_->addAction(QStringLiteral("Browser &%1").arg(n), this, [this, n] {
                int key = 48 + n;
                Form_KeyDown(key, 2);
            });
        }
    }
    // 9. Key preview for the window and everything in it.
    qApp->installEventFilter(this);
    // 10. The start location.
    Home = HomeFromCommandLine(commandLine_, MakerSite() + kind_.basePath, kind_.player);
    // 11. Connection settings left by a run that ended without closing.
    if (kind_.player) {
        if (proxy_->LoadSavedConnectionSettings()) {
            proxy_->RestoreConnectionSettings();
            proxy_->DeleteSavedConnectionSettings();
        }
        proxy_->ReadConnectionSettings();
        ConnectionName = proxy_->ConnectionName;
    }
    // 12. The browsers start blank, their windows named for the pages. The blank page is
    // waited for (a few seconds at most), so that no later page of host code races with it.
    for (int i = 0; i < kBrowserCount; ++i) {
        QWebEnginePage *page = objBrowser[std::size_t(i)]->page();
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        connect(page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
        page->setHtml(QString(), QUrl(QStringLiteral("about:blank")));
        loop.exec();
        page->runJavaScript(QStringLiteral("window.name = 'Browser%1';").arg(i));
    }
    // 13. and 14.
    StartTick = base::clock().monotonicMs();
    navigateBrowser(0, Home + QStringLiteral("index.htm"));
}

void frmMain::placeFromStoredPosition() {
    const QList<int> pos = SplitPlacement(mtFormSizeAndPosition);
    if (pos[0] != 0 && pos[1] != 0) move(pos[0] / twipsPerPixel(), pos[1] / twipsPerPixel());
    setOuterSize(600, 200);
}

void frmMain::setOuterSize(int w, int h) {
    create();
    QMargins frame;
    if (windowHandle()) frame = windowHandle()->frameMargins();
    resize(w - frame.left() - frame.right(), h - frame.top() - frame.bottom());
    // Before the window is first shown the window manager has not framed it yet: the size is
    // set again once it has, unless something else sized the window meanwhile.
    outerPending_ = isVisible() ? QSize() : QSize(w, h);
    clientSet_ = size();
}

void frmMain::applyPendingOuterSize() {
    if (!outerPending_.isValid() || !windowHandle()) return;
    const QSize outer = outerPending_;
    outerPending_ = QSize();
    if (size() != clientSet_) return;
    const QMargins frame = windowHandle()->frameMargins();
    resize(outer.width() - frame.left() - frame.right(), outer.height() - frame.top() - frame.bottom());
}

void frmMain::Form_Unload(bool &) {
    if (windowState() == Qt::WindowNoState) {
        const QList<int> stored = SplitPlacement(mtFormSizeAndPosition);
        const QRect g = fw::forms::FrameGeometry(this);
        const int tpp = twipsPerPixel();
        const QList<int> now{g.left() * tpp, g.top() * tpp, g.width() * tpp, g.height() * tpp};
        if (stored != now)
            fw::SaveSettingHKCU(
                QStringLiteral("Form"), QStringLiteral("Pos"),
                QStringLiteral("%1;%2;%3;%4").arg(now[0]).arg(now[1]).arg(now[2]).arg(now[3]));
    }
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    if (state != mlFormState) fw::SaveSettingHKCU(QStringLiteral("Form"), QStringLiteral("State"), state);
    if (kind_.player) {
        if (proxy_->ProxyScriptApplied) proxy_->RestoreConnectionSettings();
        proxy_->DeleteSavedConnectionSettings();
        if (proxy_->ProcessProxySet) SetProxy(QStringLiteral("localhost:80"), QStringLiteral("*"));
    }
    qApp->removeEventFilter(this);
}

int frmMain::commandBarHeight() const {
    // 16 pixels as drawn, more where the font needs it.
    if (!lblSettings[0]) return 16;
    return qMax(16, lblSettings[0]->fontMetrics().height() + 2);
}

void frmMain::placeLoadingTexts() {
    // The waiting texts wrap where the window is narrower than a line of them.
    int top = 64;
    for (QLabel *l : Label1) {
        l->setWordWrap(false);
        const int natural = l->sizeHint().width();
        const int room = qMax(40, width() - 2 * 16);
        l->setWordWrap(natural > room);
        const int w = qMin(natural, room);
        l->setGeometry(16, qMax(top, l == Label1[1] ? 84 : 64), w,
                       l->heightForWidth(w) > 0 ? l->heightForWidth(w) : l->sizeHint().height());
        top = l->geometry().bottom() + 1 + 4;
    }
}

void frmMain::resizeEvent(QResizeEvent *event) {
    fw::forms::Form::resizeEvent(event);
    placeLoadingTexts();
    if (picCommand) {
        const int bar = commandBarHeight();
        picCommand->setGeometry(0, 0, width(), bar);
        for (QLabel *l : lblSettings) l->setGeometry(0, l->y(), width(), bar - l->y());
        if (objBrowser[0]->y() > 0 && objBrowser[0]->y() != bar) objBrowser[0]->move(0, bar);
    }
    for (QWebEngineView *b : objBrowser) b->resize(qMax(0, width() - b->x()), qMax(0, height() - b->y()));
}

void frmMain::Form_KeyDown(int &KeyCode, int Shift) {
    if (keyBusy_) return;
    keyBusy_ = true;
    if ((Shift & 2) && KeyCode >= 48 && KeyCode <= 50) {
        QWebEngineView *b = objBrowser[std::size_t(KeyCode - 48)];
        if (b->x() == 0 && b->y() == 0) b->setGeometry(0, 0, width(), height());
        b->raise();
        if (picSettings && picSettings->isVisible()) picSettings->raise();
        KeyCode = 0;
    }
    keyBusy_ = false;
}

bool frmMain::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Expose && outerPending_.isValid() && watched == windowHandle())
        applyPendingOuterSize();
    auto *w = qobject_cast<QWidget *>(watched);
    const bool mine = w && w->window() == this;
    if (mine && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Space && (k->modifiers() & Qt::AltModifier)) {
            systemMenu_->popup(mapToGlobal(QPoint(0, 0)));
            return true;
        }
        int code = k->key() >= Qt::Key_0 && k->key() <= Qt::Key_9 ? 48 + (k->key() - Qt::Key_0) : k->key();
        int shift = ((k->modifiers() & Qt::ShiftModifier) ? 1 : 0) |
                    ((k->modifiers() & Qt::ControlModifier) ? 2 : 0) |
                    ((k->modifiers() & Qt::AltModifier) ? 4 : 0);
        const int before = code;
        Form_KeyDown(code, shift);
        if (code == 0 && before != 0) return true;
    }
    if (watched == cmdCloseSettings && event->type() == QEvent::MouseButtonRelease) lblSettings_Click(2);
    if (kind_.player && mine && event->type() == QEvent::ContextMenu && w == picCommand) {
        systemMenu_->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (!kind_.player && mine) {
        // Dragging by any point of the pages, with the left button only.
        if (event->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(event);
            dragging_ = m->button() == Qt::LeftButton;
            dragStart_ = m->globalPosition().toPoint();
        } else if (event->type() == QEvent::MouseMove && dragging_) {
            auto *m = static_cast<QMouseEvent *>(event);
            if ((m->globalPosition().toPoint() - dragStart_).manhattanLength() >=
                QApplication::startDragDistance()) {
                dragging_ = false;
                if (!windowHandle() || !windowHandle()->startSystemMove())
                    move(pos() + (m->globalPosition().toPoint() - dragStart_));
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            dragging_ = false;
        }
    }
    return fw::forms::Form::eventFilter(watched, event);
}

void frmMain::ShowSystemMenu() {
    systemMenu_->popup(fw::forms::FrameGeometry(this).topLeft());
}

void frmMain::lblSettings_Click(int index) {
    if (objBrowser[0]->property("busy").toBool()) {
        fw::forms::Beep();
        return;
    }
    if (index == 1) {
        picSettings->raise();
        picSettings->setVisible(true);
        picCommand->raise();
        lblSettings[1]->setVisible(false);
        lblSettings[2]->setVisible(true);
    } else {
        picSettings->setVisible(false);
        lblSettings[1]->setVisible(true);
        lblSettings[2]->setVisible(false);
    }
}

void frmMain::chkUseProxy_Click() {
    fw::SaveSettingHKCU(QStringLiteral("Flags"), QStringLiteral("UseProxy"),
                        chkUseProxy->isChecked() ? 1 : 0);
}

} // namespace webhost
