#pragma once
// Runs one step of a sequence whose failing steps are skipped.
#include <exception>

namespace providers {

template <class F> bool SkipErrors(F &&step) {
    try {
        step();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace providers
