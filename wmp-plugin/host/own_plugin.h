#pragma once
// The plug-in installed beside the host, registered for this user at the host's first start:
// an installed suite then names songs from the desktop's players with no step of the user's.
#include <QString>

namespace wmp {

// Registers <folder>/libSonvale4WMP.so (as sonvale-regsvr does) when this user has no plug-in
// of its class registered, or the registered library is gone. True when nothing was needed
// or the registration succeeded.
bool RegisterOwnPluginWhenMissing(const QString &folder);

} // namespace wmp
