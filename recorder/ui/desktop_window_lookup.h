#pragma once
// Top-level windows of other programs as the peers of the desktop interface on the session
// bus publish them (the player host shows the media player's window there).
#include "recorder/providers/window_lookup.h"

namespace rec {

class DesktopWindowLookup : public providers::WindowLookup {
public:
    bool TopLevelWindowExists(const QString &className, const QString &text) override;
};

} // namespace rec
