#pragma once
// Runs one step of a sequence whose failing steps are skipped: a failure of the step ends
// only that step, and the caller goes on with the next one.
#include "base/errors.h"
#include "framework/forms/form_registry.h"

namespace rec {

template <class F> void SkipFailure(F &&step) {
    try {
        step();
    } catch (const vb::Error &) {
    }
}

// Calls a public procedure of a window that may not be there yet; its failures are ignored.
inline void CallIfThere(const QString &form, const QString &procedure, const QVariantList &args) {
    SkipFailure([&] { fw::forms::CallFormProcedure(form, procedure, args); });
}

} // namespace rec
