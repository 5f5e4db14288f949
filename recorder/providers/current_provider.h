#pragma once
// CurrentProvider: the provider in use, owned by the main window. A replacement constructs
// the successor before the predecessor is released, so the old provider's terminator runs
// after the new provider's constructor.
#include "recorder/providers/provider.h"

#include <memory>
#include <utility>

namespace providers {

class CurrentProviderSlot {
public:
    template <class P, class... Args> P &Replace(Args &&...args) {
        auto next = std::make_unique<P>(std::forward<Args>(args)...);
        P &ref = *next;
        current_ = std::move(next); // the old provider is released only here
        return ref;
    }
    void Release() { current_.reset(); }
    clsProvider *get() const { return current_.get(); }
    clsProvider *operator->() const { return current_.get(); }
    explicit operator bool() const { return current_ != nullptr; }

private:
    std::unique_ptr<clsProvider> current_;
};

} // namespace providers
