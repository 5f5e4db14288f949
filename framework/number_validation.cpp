#include "framework/log.h"

#include "base/convert.h"
#include "base/errors.h"

#include <cmath>
#include <limits>

namespace fw {

int ValidateNumberText(const QString &text, std::int32_t min, std::int32_t max, std::int32_t step,
                       QVariantList *msgParams) {
    QVariantList params;
    const auto fail = [&](int msg) {
        if (msgParams) *msgParams = params;
        return msg;
    };
    if (!vb::IsNumeric(text)) return fail(701);
    double number = 0;
    try {
        number = vb::CDbl(text);
    } catch (const vb::Error &) {
        return fail(701);
    }
    if (number != std::trunc(number)) return fail(702);
    const bool fitsLong = number >= double(std::numeric_limits<std::int32_t>::min()) &&
                          number <= double(std::numeric_limits<std::int32_t>::max());
    const std::int32_t whole = fitsLong ? std::int32_t(number) : 0;
    if (!fitsLong || whole < min || whole > max) {
        params = {QVariant(min), QVariant(max)};
        return fail(703);
    }
    if (step != 0 && whole % step != 0) {
        params = {QVariant(step)};
        return fail(704);
    }
    if (msgParams) msgParams->clear();
    return 0;
}

} // namespace fw
