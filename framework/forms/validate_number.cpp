#include "framework/forms/validate_number.h"

#include "framework/forms/user_interaction.h"
#include "framework/localizer.h"
#include "framework/log.h"

#include <QLineEdit>

namespace fw::forms {

bool ValidateNumber(const QLineEdit *box, std::int32_t min, std::int32_t max, std::int32_t step) {
    QVariantList params;
    const int msg = ValidateNumberText(box->text(), min, max, step, &params);
    if (msg == 0) return false;
    MsgBox(FormatMsg(msg, params), vbExclamation);
    return true;
}

} // namespace fw::forms
