#pragma once
// A player core for the plug-in under test: its play state, its current media item, its
// connection point for IWMPEvents, and failures to order at each step the plug-in takes.
#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/player_interfaces.h"

#include <QMap>
#include <QSet>

namespace wmptest {

using namespace com;

class FakeMedia : public IWMPMedia, public ObjectRoot {
public:
    QMap<QString, QString> attributes;
    QSet<QString> failing;

    HRESULT getItemInfo(BSTR attribute, BSTR *value) override {
        if (!value) return E_POINTER;
        const QString name = FromBstr(attribute);
        if (failing.contains(name)) return E_FAIL;
        *value = ToBstr(attributes.value(name));
        return S_OK;
    }

protected:
    void *Interface(const IID &iid) override {
        if (iid == IUnknown::kIid || iid == IWMPMedia::kIid) return static_cast<IWMPMedia *>(this);
        return nullptr;
    }
};

class FakePoint : public ConnectionPointImpl<IWMPEvents> {
public:
    explicit FakePoint(IConnectionPointContainer *c) : ConnectionPointImpl(c) {}
    HRESULT adviseResult = S_OK;
    bool zeroCookie = false;
    HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) override {
        if (Failed(adviseResult)) return adviseResult;
        if (zeroCookie) {
            *cookie = 0;
            return S_OK;
        }
        return ConnectionPointImpl::Advise(sink, cookie);
    }
};

class FakeCore : public IWMPCore, public IConnectionPointContainer, public ObjectRoot {
public:
    std::int32_t state = wmppsStopped;
    ComPtr<IWMPMedia> media;
    bool noContainer = false;
    HRESULT findResult = S_OK;
    ComPtr<IConnectionPoint> point;

    FakePoint &fakePoint() { return *static_cast<FakePoint *>(point.get()); }

    HRESULT get_currentMedia(IWMPMedia **out) override {
        *out = media.get();
        if (!media) return S_FALSE;
        media->AddRef();
        return S_OK;
    }
    HRESULT get_playState(std::int32_t *out) override {
        *out = state;
        return S_OK;
    }
    HRESULT FindConnectionPoint(const IID &iid, IConnectionPoint **out) override {
        *out = nullptr;
        if (Failed(findResult)) return findResult;
        if (!(iid == IWMPEvents::kIid)) return CONNECT_E_NOCONNECTION;
        *out = point.get();
        point->AddRef();
        return S_OK;
    }
    // Raises PlayStateChange at every advised sink, as the host does.
    void Fire(std::int32_t newState) {
        state = newState;
        for (const auto &sink : fakePoint().Sinks()) sink->PlayStateChange(newState);
    }

protected:
    void Constructed() override {
        Object<FakePoint>::Create(nullptr, IConnectionPoint::kIid, point.putVoid(),
                                  static_cast<IConnectionPointContainer *>(this));
    }
    void Releasing() override { point.reset(); }
    void *Interface(const IID &iid) override {
        if (iid == IUnknown::kIid || iid == IWMPCore::kIid) return static_cast<IWMPCore *>(this);
        if (iid == IConnectionPointContainer::kIid && !noContainer)
            return static_cast<IConnectionPointContainer *>(this);
        return nullptr;
    }
};

// The references held on an object now.
inline std::uint32_t RefCount(IUnknown *u) {
    u->AddRef();
    return u->Release();
}

// A new T seen through its interface I; static_cast<T *> reaches the object itself.
template <class T, class I> ComPtr<I> Make() {
    ComPtr<I> p;
    Object<T>::Create(nullptr, I::kIid, p.putVoid());
    return p;
}

} // namespace wmptest
