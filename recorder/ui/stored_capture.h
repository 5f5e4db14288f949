#pragma once
// The capture the user INI will open, read ahead of the settings loader so that the device
// can start while the window is still being built.
#include "recorder/engine/wave_in.h"

#include <QString>

namespace rec {

engine::StoredCapture ReadStoredCapture(const QString &userIniFile);

} // namespace rec
