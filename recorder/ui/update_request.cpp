#include "recorder/ui/update_request.h"

#include "framework/forms/form_registry.h"
#include "framework/forms/user_interaction.h"
#include "framework/hardcore_tools.h"
#include "framework/localizer.h"
#include "platform/ini/ini.h"
#include "platform/shell/folders.h"
#include "recorder/control/recorder_context.h"

namespace rec {

namespace {
constexpr int kMaxAutomaticChecks = 3;
constexpr int kHelpWindowOpen = 829;
} // namespace

QString UpdateAddress(const QString &homepage, bool manual, int major, int minor, int revision,
                      const QString &os) {
    return homepage + QStringLiteral("update") + (manual ? QStringLiteral("manual") : QString()) +
           QStringLiteral(".php?v=%1.%2.%3&os=").arg(major).arg(minor).arg(revision) + os;
}

fw::help::WizardSettings HelpWindowSettings(RecorderContext &ctx) {
    fw::help::WizardSettings s{ctx.ProgramFolder, &ctx.AssistantActive};
    s.updatePublicKey = [&ctx] {
        const QString fixed = ctx.settings.FixedIniFile;
        return fixed.isEmpty()
                   ? QString()
                   : ini::GetString(fixed, QStringLiteral("Update"), QStringLiteral("PublicKey"), QString())
                         .trimmed();
    };
    s.updateDatesStored = [&ctx](double last, double next) {
        ctx.settings.LastUpdateCheck = last;
        ctx.settings.NextUpdateCheck = next;
    };
    return s;
}

void UpdateRequest::CheckForUpdate(bool manual) {
    if (!manual && count_ >= kMaxAutomaticChecks) return;
    if (count_ < INT16_MAX) ++count_;
    // The help window is never reused for a request while it is open.
    if (fw::forms::FormRegistry::Instance().Find(QStringLiteral("frmWizard"))) {
        if (manual) fw::forms::MsgBox(fw::FormatMsg(kHelpWindowOpen), fw::forms::vbInformation);
        return;
    }
    const auto &v = shell::GetVersionInfo();
    const QString address = UpdateAddress(fw::FormatMsg(QStringLiteral("homepage")), manual, v.major, v.minor,
                                          v.revision, fw::GetOSVersion(QStringLiteral(".")));
    fw::forms::CallFormProcedure(QStringLiteral("frmWizard"), QStringLiteral("SetUpdateURL"), {address});
}

} // namespace rec
