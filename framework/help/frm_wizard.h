#pragma once
// frmWizard, the help and assistant window: the program's manual beside the window that
// asked for it, from the local help folder or the online help site, with a toolbar (search,
// assistant, print, back and forward). Pages of version 2 or more from a trusted origin bind
// their elements to the program's controls and call its public procedures by name.
#include "framework/forms/form.h"
#include "framework/forms/frame_settle.h"
#include "framework/forms/vb_controls.h"
#include "framework/help/forward.h"
#include "framework/help/page_dispatch.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWebEngineLoadingInfo;

namespace net {
class HttpClient;
struct HttpReply;
} // namespace net

namespace fw::help {

class HelpBridge;
struct UpdateAnswer;

struct WizardSettings {
    QString programFolder;           // holds the help folders and the ".nav" page list
    bool *assistantActive = nullptr; // the program's AssistantActive (a flag of its own when null)
    // The update check: the base64 Ed25519 key that update code must be signed with (empty or
    // unset: update code never runs), and the program's copy of the stored check dates.
    std::function<QString()> updatePublicKey = {};
    std::function<void(double lastCheck, double nextCheck)> updateDatesStored = {};
    // The offline encoder's older window: Search, Assistant and Print act on their click (so
    // also from the keyboard), and Enter presses Search, the default button.
    bool buttonsActOnClick = false;
};

class frmWizard : public forms::Form {
    Q_OBJECT
public:
    explicit frmWizard(WizardSettings settings);
    ~frmWizard() override;

    // Shows the window beside the calling window and opens URL (a page name relative to the
    // help base, may carry a query) through the help site's start page.
    void SetUrl(QString URL, bool online);
    // The hidden update check: the window hides, asks URL (https only) and acts on the answer:
    // stores the check dates, opens its address, shows its message, runs its signed code, and
    // unloads 15 s later (at once when there is no answer). SetUrl ends update mode.
    void SetUpdateURL(QString URL);
    // Called by the forwarders when a bound element was clicked (not callable from pages).
    Q_INVOKABLE void DispatchControl();
    Q_INVOKABLE void DispatchCommand();

    bool AssistantActive() const { return *assistantActive_; }
    bool UpdateMode() const { return updateMode_; }
    bool OnlineMode() const { return dispatcher_.OnlineMode; }
    QString HelpFolder() const { return helpFolder_; }
    QString OnlineBase() const;
    const NavList &LocalPages() const { return localPages_; }
    const NavList &OnlinePages() const { return onlinePages_; }
    const NavList &ActivePages() const { return dispatcher_.ActivePages; }
    // Replaces the online page list (as its download does).
    void SetOnlinePages(const NavList &pages);
    // The page browser's page (made on first use, null without a web engine); true while the
    // shown page may drive the program.
    QWebEnginePage *Page();
    bool PageTrusted() const;

    QFrame *picTop = nullptr;
    QLineEdit *txtSearch = nullptr;
    QPushButton *cmdSearch = nullptr;
    QWidget *picTopRight = nullptr;
    QPushButton *cmdOnOffline = nullptr;
    QPushButton *cmdWizard = nullptr;
    QPushButton *cmdPrint = nullptr;
    QToolButton *cmdMove[2] = {};
    QLabel *lblNotice = nullptr;
    QFrame *Line1 = nullptr;
    QWebEngineView *objWebBrowser1 = nullptr; // made with the first page shown
    forms::VbTimer *tmrUnload = nullptr;

Q_SIGNALS:
    // A loaded page asked to be bound: trusted (a page of version 2 or more from the help
    // folder or the online help site) and the count of elements tied to a control or command.
    void PageChecked(bool trusted, int count);

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    bool EnsureBrowser();
    void PlaceBesideCaller();
    // The place PlaceBesideCaller chose (the frame's rectangle), applied with the frame known.
    void ApplyPlace();
    void Navigate(const QString &URL, bool online);
    bool HandleKey(int key, Qt::KeyboardModifiers mods);
    void ToolbarMouseUp(QObject *button);
    void TitleChanged(const QString &title);
    void LoadingChanged(const QWebEngineLoadingInfo &info);
    void FetchOnlinePages();
    QVariantList BindPage(const QVariant &version, const QVariant &baseForm, const QVariantList &elements);
    void ElementClicked(const QVariantMap &element, const clsForward &forwarder);
    void BringToTop();
    // The update check (frm_wizard_update.cpp).
    void EndUpdateMode();
    void UpdateAnswerArrived(const net::HttpReply &reply);
    void HandleUpdateAnswer(const UpdateAnswer &answer);
    void StoreUpdateCheckDates(double days);
    void RunUpdateCode(const UpdateAnswer &answer);
    QString UpdateFolder() const;

    WizardSettings settings_;
    bool ownAssistantFlag_ = false;
    bool *assistantActive_ = nullptr;
    QWebEngineProfile *profile_ = nullptr;
    QWebEnginePage *page_ = nullptr;
    QWebChannel *channel_ = nullptr;
    HelpBridge *bridge_ = nullptr;
    std::unique_ptr<clsForward> ControlForwarder, CommandForwarder;
    PageDispatcher dispatcher_;
    PageElement activeElement_;
    NavList localPages_, onlinePages_;
    QString helpFolder_;
    QString lastUrl_;
    bool updateMode_ = false;
    int updateRequest_ = 0; // answers of earlier requests are not taken
    net::HttpClient *updateClient_ = nullptr;
    QString dataFolder_;
    bool keyBusy_ = false;
    QRect placeTarget_;
    QSize placedExtra_{-1, -1};
    fw::forms::FrameSettle *placeSettle_ = new fw::forms::FrameSettle(this);
    bool bound_ = false;
    bool onlineUnreachable_ = false;
};

// Registers frmWizard's default instance with the forms registry, so that every window opens
// it through SetUrl by name.
void InstallHelpWindow(WizardSettings settings);

// The help keys of a program window without a handler of its own: F1 the window's page (Tag
// & ".htm", online unless Alt is held), F2 the assistant, F3 the search page, F12 the window's
// page online. True when the key was one of them.
bool HandleHelpKey(int key, Qt::KeyboardModifiers mods, const QString &tag, bool *assistantActive);

} // namespace fw::help
