#pragma once
// A connection point for one outgoing interface, kept by the object that raises its calls:
// sinks are asked for that interface when they are advised, and each advise gets its own
// cookie (never 0). The point holds no reference on its container.
#include "platform/com/com_ptr.h"
#include "platform/com/object.h"

#include <vector>

namespace com {

template <class Sink> class ConnectionPointImpl : public IConnectionPoint, public ObjectRoot {
public:
    explicit ConnectionPointImpl(IConnectionPointContainer *container) : container_(container) {}

    HRESULT GetConnectionInterface(IID *iid) override {
        if (!iid) return E_POINTER;
        *iid = Sink::kIid;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer **out) override {
        if (!out) return E_POINTER;
        *out = container_;
        if (container_) container_->AddRef();
        return container_ ? S_OK : E_UNEXPECTED;
    }
    HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) override {
        if (!cookie) return E_POINTER;
        *cookie = 0;
        if (!sink) return E_POINTER;
        ComPtr<Sink> s;
        if (Failed(sink->QueryInterface(Sink::kIid, s.putVoid())) || !s) return CONNECT_E_CANNOTCONNECT;
        *cookie = ++lastCookie_;
        sinks_.push_back({*cookie, s});
        return S_OK;
    }
    HRESULT Unadvise(std::uint32_t cookie) override {
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
            if (it->cookie != cookie) continue;
            ComPtr<Sink> gone = it->sink; // released after the list no longer holds it
            sinks_.erase(it);
            return S_OK;
        }
        return CONNECT_E_NOCONNECTION;
    }

    // The sinks advised now; a copy, so a sink may unadvise while it is called.
    std::vector<ComPtr<Sink>> Sinks() const {
        std::vector<ComPtr<Sink>> all;
        for (const auto &c : sinks_) all.push_back(c.sink);
        return all;
    }
    std::size_t SinkCount() const { return sinks_.size(); }
    // The container is going: it is no longer handed out.
    void Detach() { container_ = nullptr; }

protected:
    void *Interface(const IID &iid) override {
        if (iid == IUnknown::kIid || iid == IConnectionPoint::kIid)
            return static_cast<IConnectionPoint *>(this);
        return nullptr;
    }

private:
    struct Connection {
        std::uint32_t cookie;
        ComPtr<Sink> sink;
    };
    IConnectionPointContainer *container_;
    std::vector<Connection> sinks_;
    std::uint32_t lastCookie_ = 0;
};

} // namespace com
