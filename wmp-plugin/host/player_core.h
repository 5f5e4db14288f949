#pragma once
// The player core the host hands to its plug-ins: the play state and media item of the
// desktop player it follows, and the IWMPEvents connection point it raises events at.
#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/player_interfaces.h"
#include "wmp-plugin/host/media_attributes.h"

namespace wmp {

struct CoreView {
    std::int32_t state = com::wmppsUndefined;
    MediaItem media;
};

class PlayerCore : public com::IWMPCore, public com::IConnectionPointContainer, public com::ObjectRoot {
public:
    // A new core, seen through IWMPCore; Of() reaches the object.
    static com::ComPtr<com::IWMPCore> Create();
    static PlayerCore &Of(const com::ComPtr<com::IWMPCore> &core) {
        return *static_cast<PlayerCore *>(core.get());
    }

    // Takes the view without raising anything (before plug-ins are started).
    void Reset(const CoreView &view) { view_ = view; }
    // Takes the view and raises what changed: a new state as PlayStateChange; another track
    // while playing as 9 (transitioning) then 3 (playing).
    void Update(const CoreView &view);
    const CoreView &view() const { return view_; }

    // IWMPCore
    com::HRESULT get_currentMedia(com::IWMPMedia **media) override;
    com::HRESULT get_playState(std::int32_t *state) override;
    // IConnectionPointContainer
    com::HRESULT FindConnectionPoint(const com::IID &iid, com::IConnectionPoint **out) override;

protected:
    void *Interface(const com::IID &iid) override;
    void Constructed() override;
    void Releasing() override;

private:
    void raise(std::int32_t state);

    CoreView view_;
    com::ComPtr<com::IConnectionPoint> events_;
};

} // namespace wmp
