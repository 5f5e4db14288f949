// The two small control windows belong to this main window: it makes them on first use and
// they go with it.
#include "framework/forms/form_registry.h"
#include "recorder/ui/frm_main.h"
#include "recorder/ui/windows/frm_cover_buttons.h"
#include "recorder/ui/windows/frm_quick_buttons.h"

namespace rec {

void frmMain::RegisterSmallWindows() {
    auto &forms = fw::forms::FormRegistry::Instance();
    // Makers set before (tests' stand-ins) stay in force.
    const QString quick = QStringLiteral("frmQuickButtons");
    if (!forms.HasMaker(quick)) {
        forms.SetMaker(quick, [this] {
            auto *f = new frmQuickButtons(*this);
            smallWindows_ << f;
            return f;
        });
        smallWindowMakers_ << quick;
    }
    const QString cover = QStringLiteral("frmCoverButtons");
    if (!forms.HasMaker(cover)) {
        forms.SetMaker(cover, [this] {
            auto *f = new frmCoverButtons(*this, [this] { return port_.RecordingBaseName(); });
            smallWindows_ << f;
            return f;
        });
        smallWindowMakers_ << cover;
    }
}

void frmMain::ReleaseSmallWindows() {
    auto &forms = fw::forms::FormRegistry::Instance();
    for (const QString &name : smallWindowMakers_) forms.RemoveMaker(name);
    smallWindowMakers_.clear();
    for (const QPointer<QWidget> &w : smallWindows_) delete w.data();
    smallWindows_.clear();
}

} // namespace rec
