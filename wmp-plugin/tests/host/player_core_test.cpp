// The host's player core: the events it raises for changes of the followed player, its
// media item and its connection point.
#include "platform/com/object.h"
#include "wmp-plugin/host/player_core.h"

#include <gtest/gtest.h>

using namespace com;
using namespace Qt::StringLiterals;
using wmp::CoreView;
using wmp::PlayerCore;

namespace {

class RecordingSink : public IWMPEvents, public ObjectRoot {
public:
    void PlayStateChange(std::int32_t s) override { states.push_back(s); }
    std::vector<std::int32_t> states;

protected:
    void *Interface(const IID &iid) override {
        if (iid == IUnknown::kIid || iid == IWMPEvents::kIid) return static_cast<IWMPEvents *>(this);
        return nullptr;
    }
};

CoreView View(std::int32_t state, const QString &title, const QString &trackId = u"/t/1"_s) {
    CoreView v;
    v.state = state;
    if (!title.isEmpty()) v.media.attributes.insert(u"title"_s, title);
    v.media.identity = {trackId, title};
    return v;
}

TEST(PlayerCore, RaisesStateChangesAndTrackChangesWhilePlaying) {
    ComPtr<IWMPCore> core = PlayerCore::Create();
    ComPtr<IConnectionPointContainer> container = core.As<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IWMPEvents::kIid, point.put()), S_OK);
    EXPECT_EQ(container->FindConnectionPoint(IWMPPluginUI::kIid, point.put()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(IWMPEvents::kIid, point.put()), S_OK);
    ComPtr<IWMPEvents> sink;
    ASSERT_EQ(Object<RecordingSink>::Create(nullptr, IWMPEvents::kIid, sink.putVoid()), S_OK);
    auto &events = static_cast<RecordingSink *>(sink.get())->states;
    std::uint32_t cookie = 0;
    ASSERT_EQ(point->Advise(sink.get(), &cookie), S_OK);

    PlayerCore &c = PlayerCore::Of(core);
    c.Reset(View(wmppsPlaying, u"One"_s)); // the state the player already has: no event
    EXPECT_TRUE(events.empty());
    const struct {
        CoreView next;
        std::vector<std::int32_t> raised;
    } steps[] = {
        {View(wmppsPlaying, u"One"_s), {}},
        {View(wmppsPaused, u"One"_s), {wmppsPaused}},
        {View(wmppsPaused, u"Two"_s, u"/t/2"_s), {}}, // another track while paused: nothing yet
        {View(wmppsPlaying, u"Two"_s, u"/t/2"_s), {wmppsPlaying}},
        {View(wmppsPlaying, u"Three"_s, u"/t/2"_s), {wmppsTransitioning, wmppsPlaying}}, // radio title
        {View(wmppsPlaying, u"Three"_s, u"/t/3"_s), {wmppsTransitioning, wmppsPlaying}},
        {View(wmppsStopped, u"Three"_s, u"/t/3"_s), {wmppsStopped}},
    };
    for (const auto &s : steps) {
        events.clear();
        c.Update(s.next);
        EXPECT_EQ(events, s.raised) << s.next.media.attributes.value(u"title"_s).toStdString();
    }
    ASSERT_EQ(point->Unadvise(cookie), S_OK);
    events.clear();
    c.Update(View(wmppsPlaying, u"Four"_s));
    EXPECT_TRUE(events.empty());
}

TEST(PlayerCore, HandsOutTheCurrentMediaItemAndItsAttributes) {
    ComPtr<IWMPCore> core = PlayerCore::Create();
    PlayerCore &c = PlayerCore::Of(core);
    ComPtr<IWMPMedia> media;
    EXPECT_EQ(core->get_currentMedia(media.put()), S_FALSE); // nothing open
    EXPECT_FALSE(media);
    c.Reset(View(wmppsPaused, u"Song"_s));
    std::int32_t state = -1;
    ASSERT_EQ(core->get_playState(&state), S_OK);
    EXPECT_EQ(state, wmppsPaused);
    ASSERT_EQ(core->get_currentMedia(media.put()), S_OK);
    const auto info = [&](const QString &name) {
        Bstr n(name), v;
        EXPECT_EQ(media->getItemInfo(n.get(), v.put()), S_OK);
        return v.text();
    };
    EXPECT_EQ(info(u"Title"_s), u"Song"_s); // attribute names ignore case
    EXPECT_EQ(info(u"WM/Conductor"_s), QString());
    // The item is a snapshot: a later track does not change it.
    c.Reset(View(wmppsPlaying, u"Later"_s));
    EXPECT_EQ(info(u"title"_s), u"Song"_s);
}

} // namespace
