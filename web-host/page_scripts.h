#pragma once
// The scripts the window puts into every page of a browser. Those of our own script world
// (page script cannot see it) hand links, forms and window.open aimed at "Browser0".."Browser2"
// to the window, report frames that failed to load and frames that loaded later; the one of
// the page's world only turns window.open and form.submit() for those names into events
// that our world picks up.
#include <QString>

namespace webhost {

// Our world, at document creation, in every frame of browser index: names the top window
// "Browser<index>". A page's own browser name is left to the engine, which finds it itself.
QString FrameWatcherScript(int index);
// The page's world, at document creation, in every frame of browser index.
QString PageTargetsScript(int index);
// Our world, when the top document is ready: the channel to the window, and (player only)
// the watch over "Pellisto_Proc" and "Pellisto_Param".
QString ChannelScript(bool watchBridgeFields);

} // namespace webhost
