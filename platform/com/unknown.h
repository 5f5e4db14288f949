#pragma once
// The base interfaces of the component model. An interface is a class of pure virtual
// functions only; both sides are built by the same compiler, so its table of functions is
// the same on both sides. Objects are never deleted through an interface: Release does it.
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <cstdint>

namespace com {

class IUnknown {
public:
    static constexpr IID kIid = Guid::From("00000000-0000-0000-C000-000000000046");
    virtual HRESULT QueryInterface(const IID &iid, void **out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    static constexpr IID kIid = Guid::From("E2699B33-72C0-46C1-824A-57552FF8805C");
    // outer: the object that aggregates the new one (iid must then be IUnknown's).
    virtual HRESULT CreateInstance(IUnknown *outer, const IID &iid, void **out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

class IConnectionPointContainer;

// One outgoing interface of an object; sinks that implement it are advised here.
class IConnectionPoint : public IUnknown {
public:
    static constexpr IID kIid = Guid::From("0A29E6A2-0542-47A9-BDD4-D322380E725F");
    virtual HRESULT GetConnectionInterface(IID *iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer **out) = 0;
    // The cookie is never 0 on success.
    virtual HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
public:
    static constexpr IID kIid = Guid::From("6C329896-09BB-467F-ACE0-39C5F3CFD763");
    virtual HRESULT FindConnectionPoint(const IID &iid, IConnectionPoint **out) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

} // namespace com
