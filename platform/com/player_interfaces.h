#pragma once
// The interfaces between the media player host and its user-interface plug-ins: the
// player's core and its media items, the events it raises, and the plug-in's own interface.
// Our declarations, shared by the host and the plug-ins built here.
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

namespace com {

// Play states the core reports: 0 undefined, 1 stopped, 2 paused, 3 playing, 4 scan
// forward, 5 scan reverse, 6 buffering, 7 waiting, 8 media ended, 9 transitioning, 10 ready,
// 11 reconnecting.
enum PlayState : std::int32_t {
    wmppsUndefined = 0,
    wmppsStopped = 1,
    wmppsPaused = 2,
    wmppsPlaying = 3,
    wmppsTransitioning = 9,
    wmppsReady = 10,
};

// A value of a plug-in property: empty, a 32-bit number or a string the receiver frees.
struct Variant {
    enum Kind : std::uint16_t { Empty = 0, Int32 = 3, String = 8 };
    Kind kind = Empty;
    std::int32_t number = 0;
    BSTR text = nullptr;
};

class IWMPMedia : public IUnknown {
public:
    static constexpr IID kIid = Guid::From("2A3BB204-7EB1-4EB1-8183-D7940633B02C");
    // The text of an attribute ("artist", "WM/Genre", "Duration", ...); an empty string for
    // an attribute the item does not have. The caller frees *value.
    virtual HRESULT getItemInfo(BSTR attribute, BSTR *value) = 0;

protected:
    ~IWMPMedia() = default;
};

// The player core handed to plug-ins. It is also an IConnectionPointContainer with a point
// for IWMPEvents.
class IWMPCore : public IUnknown {
public:
    static constexpr IID kIid = Guid::From("3C9DABDF-5B56-43EF-B0EC-860C7BCE7860");
    // The current media item; S_FALSE and no item when nothing is current.
    virtual HRESULT get_currentMedia(IWMPMedia **media) = 0;
    virtual HRESULT get_playState(std::int32_t *state) = 0;

protected:
    ~IWMPCore() = default;
};

// Events of the core. The host raises the change of the play state only.
class IWMPEvents : public IUnknown {
public:
    static constexpr IID kIid = Guid::From("19A6627B-DA9E-47C1-BB23-00B5E668236A");
    virtual void PlayStateChange(std::int32_t newState) = 0;

protected:
    ~IWMPEvents() = default;
};

// What a user-interface plug-in offers the player. Window handles are opaque here.
class IWMPPluginUI : public IUnknown {
public:
    static constexpr IID kIid = Guid::From("D2AACD5D-34F4-4151-9F2A-03DD58567376");
    // The core when the plug-in starts, nullptr when it is shut down.
    virtual HRESULT SetCore(IWMPCore *core) = 0;
    virtual HRESULT Create(void *parentWindow, void **window) = 0;
    virtual HRESULT Destroy() = 0;
    virtual HRESULT DisplayPropertyPage(void *parentWindow) = 0;
    virtual HRESULT GetProperty(const char16_t *name, Variant *result) = 0;
    virtual HRESULT SetProperty(const char16_t *name, const Variant *value) = 0;
    virtual HRESULT TranslateAccelerator(void *message) = 0;

protected:
    ~IWMPPluginUI() = default;
};

} // namespace com
