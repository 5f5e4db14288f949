#pragma once
// frmMain of the web player and of the information window: three browsers whose pages carry
// the host code that drives the window, the command bar and settings panel (player only),
// the window placement in the registry, keyboard and system-menu browser switching,
// navigation errors and, in the player, proxy switching. The window and its layout are in
// host_window.cpp, the browsers and their navigation in host_browsers.cpp, the members host
// code calls in host_members.cpp, the pages published on the bus in host_document_source.cpp.
#include "framework/forms/form.h"
#include "framework/forms/vb_controls.h"
#include "platform/desktop/desktop_publisher.h"
#include "platform/script/script_control.h"
#include "web-host/confined_files.h"
#include "web-host/host_code_scan.h"
#include "web-host/host_kind.h"
#include "web-host/navigation_error.h"
#include "web-host/page_bridge.h"
#include "web-host/proxy_switch.h"

#include <QPointer>
#include <QSet>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QWebEnginePage;
class QWebEngineView;
class QWebEngineLoadingInfo;
class QWebEngineUrlRequestInfo;

namespace webhost {

class Forward;
class FileIO;
class FrameCheck;
class ProxyForwarder;

class frmMain : public fw::forms::Form, public desktop::DocumentSource {
    Q_OBJECT
public:
    frmMain(const HostKind &kind, const QString &commandLine, std::shared_ptr<const ConfinedFolders> folders,
            ProxyForwarder *forwarder = nullptr);
    ~frmMain() override;

    const HostKind &kind() const { return kind_; }

    // Public members, in the pages' order.
    QString Home;
    bool ProxyScriptActive = false;
    QString ConnectionName;
    script::Value Var; // information window: kept for host code, never used by the program
    QString mtFormSizeAndPosition;
    int mlFormState = 0;

    void Form_KeyDown(int &KeyCode, int Shift);
    void Size(double w, double h);
    void Quit();
    void DoIt();
    void Delay(double sec);
    void Wait(double ms);
    std::shared_ptr<FileIO> NewFileIO();
    void SetProxy(const QString &Proxy, const QString &ProxyBypass);
    bool SetProxyScript(const QString &Proxy = {});
    void ResetProxyScript();
    void Pellisto_Proc(int Index);
    void ShowSystemMenu();
    // Sends browser index to address (its Navigate): an address without a scheme, or with one
    // no browser loads, gives its navigation error instead.
    void navigateBrowser(int index, const QString &address);

    // Controls, named as the pages know them.
    fw::forms::VbTimer *tmrError = nullptr;
    fw::forms::VbTimer *tmrScript = nullptr;
    QWidget *picCommand = nullptr;
    std::array<QLabel *, 3> lblSettings{};
    QWidget *picSettings = nullptr;
    QLineEdit *cmdCloseSettings = nullptr;
    QGroupBox *Frame1 = nullptr;
    QCheckBox *chkUseProxy = nullptr;
    std::array<QWebEngineView *, kBrowserCount> objBrowser{};
    QLabel *picLogo = nullptr;
    std::array<QLabel *, 2> Label1{};
    script::ScriptControl objScriptControl;

    HostCodeTable HostCode;
    std::int64_t StartTick = 0;

    QMenu *systemMenu() const { return systemMenu_; }
    ProxySwitch &proxy() { return *proxy_; }
    // What Quit does once the window is unloaded (the default ends the process at once).
    void setQuitAction(std::function<void()> action) { quitAction_ = std::move(action); }

    // desktop::DocumentSource
    QList<desktop::PublishedWindow> windows() override;
    void document(const QString &path,
                  std::function<void(std::optional<desktop::PublishedDocument>)> done) override;
    bool reload(const QString &path, const QString &framePath) override;
    bool click(const QString &path, const QString &framePath, const QString &element) override;

Q_SIGNALS:
    // A completed page of browser index was handled (host code run or not).
    void pageHandled(int index);
    // A navigation of browser index failed: its top document (frame empty) or the named frame.
    void NavigateError(int index, const QString &url, const QString &frame, int status);

protected:
    void Form_Load() override;
    void Form_Unload(bool &cancel) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int commandBarHeight() const;
    void placeLoadingTexts();
    void buildControls();
    void createBrowsers();
    void browserRequest(int index, QWebEngineUrlRequestInfo &info);
    void placeFromStoredPosition();
    void setOuterSize(int w, int h);
    void applyPendingOuterSize();
    void lblSettings_Click(int index);
    void chkUseProxy_Click();
    void documentComplete(int index);
    void readDocuments(int index, const QString &framePath);
    // A completed page as its documents were asked for: its address, and how many pages of
    // the browser had completed and begun loading by then.
    struct PageRead {
        QUrl url;
        int completion = 0, start = 0;
    };
    void completedDocuments(int index, const QString &framePath, const PageRead &read,
                            const QList<PageDocument> &documents);
    void routeNavigation(int index, const NamedNavigation &navigation);
    void frameRequestFailed(const QUrl &url, int status, int netError);
    void frameReported(int index, const QString &frame, const QString &address);
    bool setUpEngine(int index);
    void tmrScript_Timer();
    void navigationError(int index, const QString &url, const QString &frame, std::int32_t status);
    void tmrError_Timer();
    void bridgeChanged(int index, const QString &proc, const QString &param);
    bool pageFromHome(int index) const;
    script::ObjectPtr scriptWindow();
    int twipsPerPixel() const { return 15; }
    void proxyError(const QString &text);
    QWebEngineView *browserOfPath(const QString &path) const;
    int browserIndexOfPath(const QString &path) const;

    HostKind kind_;
    QString commandLine_;
    std::shared_ptr<const ConfinedFolders> folders_;
    ProxyForwarder *forwarder_;
    std::unique_ptr<ConnectionStore> connectionStore_;
    std::unique_ptr<ProxySwitch> proxy_;
    FrameCheck *frameCheck_ = nullptr;
    QMenu *systemMenu_ = nullptr;
    std::array<std::shared_ptr<Forward>, kBrowserCount> forwards_;
    std::array<QString, kBrowserCount> bridgeProc_, bridgeParam_;
    std::array<int, kBrowserCount> completions_{}, loadStarts_{};
    std::array<QSet<QString>, kBrowserCount> frameRequests_; // frame documents asked for since the page
    // The last document read of each browser, until its next navigation: answered when a
    // fresh read is slow.
    std::array<std::optional<desktop::PublishedDocument>, kBrowserCount> lastDocument_;
    script::ObjectPtr scriptWindow_;
    script::ObjectPtr app_;
    bool keyBusy_ = false;
    std::function<void()> quitAction_;
    QSize outerPending_, clientSet_; // an outer size set before the window manager framed it
    QPoint dragStart_;
    bool dragging_ = false;
};

} // namespace webhost
