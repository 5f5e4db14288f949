#pragma once
// Rounding as the language does it: halves go to the even neighbour.
#include <algorithm>
#include <cmath>

namespace script {

inline double roundHalfEven(double x) {
    const double r = std::nearbyint(x); // the default rounding mode rounds halves to even
    return r;
}

// Round(x, digits): halves to even at the given decimal place.
inline double roundDigits(double x, int digits) {
    if (digits <= 0) return roundHalfEven(x);
    const double scale = std::pow(10.0, digits);
    const double scaled = x * scale;
    if (!std::isfinite(scaled)) return x;
    // Texts such as 2.675 are stored just below the half; treat values within a hair of a
    // half as the half, as people write them.
    const double fl = std::floor(scaled);
    const double frac = scaled - fl;
    double r;
    if (std::fabs(frac - 0.5) < 1e-9 * std::max(1.0, std::fabs(scaled)))
        r = std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
    else
        r = std::nearbyint(scaled);
    return r / scale;
}

} // namespace script
