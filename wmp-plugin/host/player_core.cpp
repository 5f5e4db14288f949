#include "wmp-plugin/host/player_core.h"

namespace wmp {

using namespace com;

namespace {

using EventsPoint = ConnectionPointImpl<IWMPEvents>;

// A snapshot of one media item's attributes.
class HostMedia : public IWMPMedia, public ObjectRoot {
public:
    explicit HostMedia(QMap<QString, QString> attributes) : attributes_(std::move(attributes)) {}
    HRESULT getItemInfo(BSTR attribute, BSTR *value) override {
        if (!value) return E_POINTER;
        const QString name = FromBstr(attribute);
        QString text;
        for (auto it = attributes_.cbegin(); it != attributes_.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) text = it.value();
        *value = ToBstr(text);
        return *value ? S_OK : E_OUTOFMEMORY;
    }

protected:
    void *Interface(const IID &iid) override {
        if (iid == IUnknown::kIid || iid == IWMPMedia::kIid) return static_cast<IWMPMedia *>(this);
        return nullptr;
    }

private:
    QMap<QString, QString> attributes_;
};

} // namespace

ComPtr<IWMPCore> PlayerCore::Create() {
    ComPtr<IWMPCore> core;
    Object<PlayerCore>::Create(nullptr, IWMPCore::kIid, core.putVoid());
    return core;
}

void PlayerCore::Constructed() {
    Object<EventsPoint>::Create(nullptr, IConnectionPoint::kIid, events_.putVoid(),
                                static_cast<IConnectionPointContainer *>(this));
}

void PlayerCore::Releasing() {
    if (events_) static_cast<EventsPoint *>(events_.get())->Detach();
    events_.reset();
}

void *PlayerCore::Interface(const IID &iid) {
    if (iid == IUnknown::kIid || iid == IWMPCore::kIid) return static_cast<IWMPCore *>(this);
    if (iid == IConnectionPointContainer::kIid) return static_cast<IConnectionPointContainer *>(this);
    return nullptr;
}

void PlayerCore::Update(const CoreView &view) {
    const CoreView old = view_;
    view_ = view;
    if (view.state != old.state) {
        raise(view.state);
    } else if (view.state == wmppsPlaying && view.media.identity != old.media.identity) {
        raise(wmppsTransitioning);
        raise(wmppsPlaying);
    }
}

void PlayerCore::raise(std::int32_t state) {
    if (!events_) return;
    for (const ComPtr<IWMPEvents> &sink : static_cast<EventsPoint *>(events_.get())->Sinks())
        sink->PlayStateChange(state);
}

HRESULT PlayerCore::get_currentMedia(IWMPMedia **media) {
    if (!media) return E_POINTER;
    *media = nullptr;
    if (view_.media.empty()) return S_FALSE;
    return Object<HostMedia>::Create(nullptr, IWMPMedia::kIid, reinterpret_cast<void **>(media),
                                     view_.media.attributes);
}

HRESULT PlayerCore::get_playState(std::int32_t *state) {
    if (!state) return E_POINTER;
    *state = view_.state;
    return S_OK;
}

HRESULT PlayerCore::FindConnectionPoint(const IID &iid, IConnectionPoint **out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == IWMPEvents::kIid) || !events_) return CONNECT_E_NOCONNECTION;
    *out = events_.get();
    events_->AddRef();
    return S_OK;
}

} // namespace wmp
