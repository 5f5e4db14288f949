#include "recorder/control/command_line.h"

#include "base/convert.h"

namespace rec {

double CommandLine::TimeMinutes() const {
    const int p = Position(QStringLiteral("-time"));
    if (p == 0) return 0;
    return vb::Val(text_.mid(p - 1 + 5));
}

} // namespace rec
