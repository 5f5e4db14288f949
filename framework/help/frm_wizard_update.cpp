// The help window's hidden mode: the update check's request and the handling of its answer.
#include "base/clock.h"
#include "base/convert.h"
#include "base/datetime.h"
#include "framework/forms/elevation.h"
#include "framework/forms/user_interaction.h"
#include "framework/help/frm_wizard.h"
#include "framework/help/update_answer.h"
#include "framework/help/update_host.h"
#include "framework/help/update_signature.h"
#include "framework/registry_settings.h"
#include "platform/net/http_client.h"
#include "platform/script/script_control.h"
#include "platform/shell/folders.h"

#include <QCoreApplication>
#include <QPointer>

namespace fw::help {

namespace {

QString ProgramTitle() {
    const QString product = shell::GetVersionInfo().productName;
    return product.isEmpty() ? QCoreApplication::applicationName() : product;
}

// The system's browser identification, then the program's title and version.
QByteArray UpdateUserAgent() {
    QString system =
        fw::ReadRegValue(reg::Hive::Users,
                         QStringLiteral(".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                                        "Internet Settings"),
                         QStringLiteral("User Agent"), QString())
            .toString();
    // A stored value cannot add header lines of its own.
    system.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    const auto &v = shell::GetVersionInfo();
    const QString agent = system + u' ' + ProgramTitle() +
                          QStringLiteral(" %1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision);
    return agent.toUtf8();
}

// Each step of the answer ignores its own failures.
template <typename F> void Step(F &&f) {
    try {
        f();
    } catch (...) {
    }
}

} // namespace

void frmWizard::SetUpdateURL(QString URL) {
    hide();
    updateMode_ = true;
    lastUrl_ = URL;
    const int request = ++updateRequest_;
    net::HttpRequest r;
    r.url = QUrl(URL);
    r.httpsOnly = true;
    r.maxBytes = 1024 * 1024;
    r.timeoutMs = 30000;
    r.userAgent = UpdateUserAgent();
    if (!updateClient_) updateClient_ = new net::HttpClient(this);
    updateClient_->get(r, this, [this, request](const net::HttpReply &reply) {
        if (request == updateRequest_ && updateMode_) UpdateAnswerArrived(reply);
    });
}

void frmWizard::EndUpdateMode() {
    if (!updateMode_) return;
    // The window becomes a help window: a page shown now is no answer, and it stays open.
    updateMode_ = false;
    ++updateRequest_;
    tmrUnload->SetEnabled(false);
}

void frmWizard::UpdateAnswerArrived(const net::HttpReply &reply) {
    if (!reply.ok) {
        // No answer: nothing is stored, so the automatic check stays due.
        Unload();
        return;
    }
    HandleUpdateAnswer(ParseUpdateAnswer(reply.body));
}

void frmWizard::HandleUpdateAnswer(const UpdateAnswer &a) {
    QPointer<frmWizard> self(this);
    Step([&] {
        if (!a.retcode.isEmpty()) StoreUpdateCheckDates(RetcodeDays(a.retcode));
    });
    Step([&] {
        QString href = a.href;
        href.remove(u'\r');
        href.remove(u'\n');
        href = href.trimmed();
        if (!href.isEmpty()) OpenWebAddress(href);
    });
    Step([&] {
        if (a.message.isEmpty()) return;
        const QString title = a.messageTitle.isEmpty()
                                  ? ProgramTitle() + QStringLiteral(" Update Information")
                                  : a.messageTitle;
        forms::MsgBox(a.message, forms::vbInformation, title);
    });
    if (!self) return;
    Step([&] {
        if (!a.code.isEmpty()) RunUpdateCode(a);
    });
    if (self && updateMode_) tmrUnload->SetEnabled(true);
}

void frmWizard::StoreUpdateCheckDates(double days) {
    const double last = vb::ToDateSerial(base::clock().now());
    const double next = last + days;
    fw::SaveSettingHKCU(QStringLiteral("Flags"), QStringLiteral("LastUpdateCheck"), vb::Str(last));
    fw::SaveSettingHKCU(QStringLiteral("Flags"), QStringLiteral("NextUpdateCheck"), vb::Str(next));
    if (settings_.updateDatesStored) settings_.updateDatesStored(last, next);
}

QString frmWizard::UpdateFolder() const {
    return dataFolder_.isEmpty() ? QString() : dataFolder_ + QStringLiteral("/Update");
}

void frmWizard::RunUpdateCode(const UpdateAnswer &a) {
    // Checked before anything else is done for the code: forged, unsigned or not newer code
    // leads to no question and no run.
    const auto &v = shell::GetVersionInfo();
    const QString key = settings_.updatePublicKey ? settings_.updatePublicKey() : QString();
    if (!UpdateCodeMayRun(key, a.signature, a.codeVersion, a.code, {v.major, v.minor, v.revision})) return;
    if (UpdateFolder().isEmpty()) return;
    if (a.update && forms::ElevateIfNeeded(QStringLiteral("-update"))) return;
    tmrUnload->SetEnabled(false);
    // A control of its own for each run: the code reaches the updater object and nothing else.
    script::ScriptControl objScriptControl;
    objScriptControl.setLanguage(QStringLiteral("VBScript"));
    objScriptControl.setTimeout(-1);
    objScriptControl.setMessageBoxHandler([](const QString &prompt, int buttons, const QString &title) {
        return forms::MsgBox(prompt, buttons, title);
    });
    objScriptControl.addObject(QStringLiteral("Updater"), std::make_shared<UpdateHost>(UpdateFolder()));
    if (objScriptControl.addCode(a.code)) objScriptControl.executeStatement(QStringLiteral("Main"));
}

} // namespace fw::help
