#pragma once
// An owning interface pointer: one reference, released when it goes.
#include "platform/com/unknown.h"

#include <utility>

namespace com {

template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(T *p) : p_(p) { // takes a new reference
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr &o) : ComPtr(o.p_) {}
    ComPtr(ComPtr &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ComPtr &operator=(ComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ComPtr() { reset(); }

    // Adopts a reference the caller already owns (from an out parameter).
    static ComPtr Adopt(T *p) {
        ComPtr c;
        c.p_ = p;
        return c;
    }
    void reset() {
        if (T *p = std::exchange(p_, nullptr)) p->Release();
    }
    // For out parameters: releases what is held and gives the slot.
    T **put() {
        reset();
        return &p_;
    }
    void **putVoid() { return reinterpret_cast<void **>(put()); }
    T *get() const { return p_; }
    T *operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    template <class U> ComPtr<U> As() const {
        ComPtr<U> u;
        if (p_) p_->QueryInterface(U::kIid, u.putVoid());
        return u;
    }

private:
    T *p_ = nullptr;
};

} // namespace com
