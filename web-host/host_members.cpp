// The members of frmMain that host code calls, the script engine they run in, the bridge from
// page script to host code, and the proxy switching of the player.
#include "web-host/host_window.h"

#include "framework/forms/user_interaction.h"
#include "web-host/file_io.h"
#include "web-host/forward.h"
#include "web-host/host_language.h"
#include "web-host/host_script_objects.h"
#include "web-host/start_location.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>

namespace webhost {

bool frmMain::pageFromHome(int index) const {
    return HostCodeAllowed(Home) && ComesFromHome(objBrowser[std::size_t(index)]->url(), Home);
}

script::ObjectPtr frmMain::scriptWindow() {
    if (!scriptWindow_) scriptWindow_ = MakeWindowObject(*this);
    if (!app_) app_ = MakeAppObject(kind_);
    return scriptWindow_;
}

bool frmMain::setUpEngine(int index) {
    objScriptControl.reset();
    objScriptControl.setTimeout(-1);
    const script::ObjectPtr window = scriptWindow();
    return objScriptControl.addObject(QStringLiteral("frmMain"), window, true) &&
           objScriptControl.addObject(QStringLiteral("App"), app_, true) &&
           objScriptControl.addCode(HostCode[std::size_t(index)]);
}

void frmMain::tmrScript_Timer() {
    tmrScript->SetEnabled(false);
    objScriptControl.run(QStringLiteral("OnLoad"));
    objScriptControl.clearError();
}

void frmMain::bridgeChanged(int index, const QString &proc, const QString &param) {
    // The page must still come from Home at the moment of the call.
    if (!kind_.player || !pageFromHome(index) || !forwards_[std::size_t(index)]) return;
    bridgeProc_[std::size_t(index)] = proc;
    bridgeParam_[std::size_t(index)] = param;
    forwards_[std::size_t(index)]->DefaultMethod();
}

void frmMain::Pellisto_Proc(int Index) {
    if (Index < 0 || Index >= kBrowserCount || HostCode[std::size_t(Index)].isEmpty()) return;
    if (!pageFromHome(Index)) return;
    if (setUpEngine(Index)) {
        const QString proc = bridgeProc_[std::size_t(Index)].trimmed();
        if (!proc.isEmpty()) objScriptControl.run(proc, {script::Value(bridgeParam_[std::size_t(Index)])});
    }
    objScriptControl.clearError();
}

// --- Members for host code ---

void frmMain::Size(double w, double h) {
    resize(qRound(w), qRound(h));
}

void frmMain::Quit() {
    if (kind_.player) {
        Unload(fw::forms::vbFormCode);
        if (quitAction_) quitAction_();
    } else {
        Unload(fw::forms::vbFormCode);
    }
}

void frmMain::DoIt() {
    QCoreApplication::processEvents();
}

void frmMain::Delay(double sec) {
    Wait(sec * 1000.0);
}

void frmMain::Wait(double ms) {
    // The web engine does its work in many small steps posted to the event loop; a wait that
    // keeps that loop running throughout lets the other browsers load, complete and run their
    // own host code meanwhile (a pass-and-sleep wait would let one step through per pass).
    const int wait = ms > 0 ? int(std::min(ms, 2147483647.0)) : 0; // negative and NaN: no wait
    QEventLoop loop;
    QTimer::singleShot(wait, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
}

std::shared_ptr<FileIO> frmMain::NewFileIO() {
    return std::make_shared<FileIO>(folders_);
}

// --- Proxy ---

void frmMain::proxyError(const QString &text) {
    fw::forms::MsgBoxAlways(
        text, fw::forms::vbCritical | fw::forms::vbOKOnly,
        HostText(QStringLiteral("60100"), QStringLiteral("%1 · Proxy Error"), {kind_.caption}), this);
}

void frmMain::SetProxy(const QString &Proxy, const QString &ProxyBypass) {
    if (!chkUseProxy->isChecked()) return;
    int code = 0;
    const bool ok = proxy_->SetProcessProxy(Proxy, ProxyBypass, &code);
    QCoreApplication::processEvents();
    if (ok) {
        proxy_->ProcessProxySet = true;
    } else {
        proxyError(HostText(QStringLiteral("60110"),
                            QStringLiteral("Error Setting IE Proxy Service.\r\n\nStatus: %1"), {code}));
    }
}

bool frmMain::SetProxyScript(const QString &Proxy) {
    if (!chkUseProxy->isChecked() || proxy_->ProxyScriptApplied) return true;
    if (!proxy_->ReadConnectionSettings()) {
        proxyError(HostText(QStringLiteral("60120"),
                            QStringLiteral("There is no active internet connection. Please connect to the "
                                           "internet and try again!")));
        Unload(fw::forms::vbFormCode);
        return false;
    }
    ConnectionName = proxy_->ConnectionName;
    proxy_->SaveConnectionSettings();
    proxy_->ApplyProxyScript(Proxy.isEmpty() ? Home + QStringLiteral("Kelvproxy.pac") : Proxy);
    QCoreApplication::processEvents();
    proxy_->ProxyScriptApplied = true;
    ProxyScriptActive = true;
    return true;
}

void frmMain::ResetProxyScript() {
    if (!proxy_->ProxyScriptApplied) return;
    proxy_->RestoreConnectionSettings();
    QCoreApplication::processEvents();
    proxy_->ProxyScriptApplied = false;
    ProxyScriptActive = false;
}

} // namespace webhost
