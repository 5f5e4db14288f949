#pragma once
// The check of a numeric text box against a minimum, a maximum and a step, with the
// localized warning (messages 701..704) when it refuses.
class QLineEdit;

#include <cstdint>

namespace fw::forms {

// True when the box's text was refused (the caller's Cancel); the warning was shown then.
bool ValidateNumber(const QLineEdit *box, std::int32_t min, std::int32_t max, std::int32_t step);

} // namespace fw::forms
