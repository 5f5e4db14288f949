#pragma once
// CheckForUpdate: whether an update request may be made now, the update page's address, and
// handing it to the help window's hidden mode. At most three automatic checks per run; a
// manual check is refused (message 829) while the help window is open.
#include "framework/help/frm_wizard.h"
#include "recorder/control/update_check.h"

#include <QString>

#include <cstdint>

namespace rec {

// <homepage>update[manual].php?v=M.m.r&os=<os>
QString UpdateAddress(const QString &homepage, bool manual, int major, int minor, int revision,
                      const QString &os);

struct RecorderContext;

// The recorder's help window: its program folder and assistant flag, the fixed INI's
// [Update] PublicKey for update code, and the check dates the answer stores.
fw::help::WizardSettings HelpWindowSettings(RecorderContext &ctx);

class UpdateRequest : public UpdateCheck {
public:
    void CheckForUpdate(bool manual) override;
    std::int16_t Count() const { return count_; }

private:
    std::int16_t count_ = 0; // checks of this run, manual ones included
};

} // namespace rec
