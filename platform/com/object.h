#pragma once
// Reference counting, interface lookup and aggregation for objects of ours. An object class
// derives from its interfaces and answers them in Interface(); Object<Impl> adds the
// IUnknown part. Aggregated, an object hands its own (non-delegating) IUnknown to the outer
// object and forwards every call through its interfaces to the outer one.
#include "platform/com/module.h"
#include "platform/com/unknown.h"

#include <new>
#include <utility>

namespace com {

class ObjectRoot {
public:
    ObjectRoot(const ObjectRoot &) = delete;
    ObjectRoot &operator=(const ObjectRoot &) = delete;

protected:
    ObjectRoot() = default;
    virtual ~ObjectRoot() = default;
    // The object's pointer for iid (IUnknown included: its first interface), else nullptr.
    virtual void *Interface(const IID &iid) = 0;
    // After the object was made, while it holds a reference of its own; before it is
    // deleted, once no one holds a reference.
    virtual void Constructed() {}
    virtual void Releasing() {}

    template <class> friend class Object;
};

template <class Impl> class Object final : public Impl {
public:
    template <class... A>
    explicit Object(IUnknown *outer, A &&...a) : Impl(std::forward<A>(a)...), outer_(outer), inner_(*this) {}

    HRESULT QueryInterface(const IID &iid, void **out) override {
        return outer_ ? outer_->QueryInterface(iid, out) : innerQueryInterface(iid, out);
    }
    std::uint32_t AddRef() override { return outer_ ? outer_->AddRef() : ++refs_; }
    std::uint32_t Release() override { return outer_ ? outer_->Release() : innerRelease(); }

    // Makes an object and asks it for iid. outer: the aggregating object; iid must then be
    // IUnknown's and the result is the non-delegating IUnknown.
    template <class... A> static HRESULT Create(IUnknown *outer, const IID &iid, void **out, A &&...a) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer && !(iid == IUnknown::kIid)) return CLASS_E_NOAGGREGATION;
        auto *o = new (std::nothrow) Object(outer, std::forward<A>(a)...);
        if (!o) return E_OUTOFMEMORY;
        ++o->refs_; // held while it settles
        o->Constructed();
        HRESULT hr = S_OK;
        if (outer) {
            ++o->refs_;
            *out = static_cast<IUnknown *>(&o->inner_);
        } else {
            hr = o->innerQueryInterface(iid, out);
        }
        o->innerRelease();
        return hr;
    }

private:
    class Inner final : public IUnknown {
    public:
        explicit Inner(Object &o) : o_(o) {}
        HRESULT QueryInterface(const IID &iid, void **out) override {
            return o_.innerQueryInterface(iid, out);
        }
        std::uint32_t AddRef() override { return ++o_.refs_; }
        std::uint32_t Release() override { return o_.innerRelease(); }

    private:
        Object &o_;
    };

    HRESULT innerQueryInterface(const IID &iid, void **out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer_ && iid == IUnknown::kIid) {
            *out = static_cast<IUnknown *>(&inner_);
            ++refs_;
            return S_OK;
        }
        void *p = this->Interface(iid);
        if (!p) return E_NOINTERFACE;
        *out = p;
        AddRef(); // an interface of an aggregated object counts on the outer object
        return S_OK;
    }

    std::uint32_t innerRelease() {
        const std::uint32_t left = --refs_;
        if (left == 0) {
            refs_ = 1; // calls made while releasing must not delete it again
            this->Releasing();
            delete this;
        }
        return left;
    }

    IUnknown *outer_;
    Inner inner_;
    std::uint32_t refs_ = 0;
};

// A class factory for Impl, counted as a live object of its module.
template <class Impl> class ClassFactory : public IClassFactory, public ObjectRoot {
public:
    explicit ClassFactory(Module &m) : module_(m) { module_.Lock(); }
    ~ClassFactory() override { module_.Unlock(); }

    HRESULT CreateInstance(IUnknown *outer, const IID &iid, void **out) override {
        return Object<Impl>::Create(outer, iid, out);
    }
    HRESULT LockServer(bool lock) override {
        lock ? module_.Lock() : module_.Unlock();
        return S_OK;
    }

protected:
    void *Interface(const IID &iid) override {
        if (iid == IUnknown::kIid || iid == IClassFactory::kIid) return static_cast<IClassFactory *>(this);
        return nullptr;
    }

private:
    Module &module_;
};

} // namespace com
