#pragma once
// LoadSourceSettings: reads one source's pause-recognition settings from its section of the
// user INI, and its level multiplier from the mixer section MixerSection, into the globals
// and the pause-recognition tab. The same source again reads nothing. Setting a control
// raises its handler when the value changes, which stores the value under SourceName; a
// step that fails is skipped.
#include <QString>

namespace rec {

class frmMain;

void LoadSourceSettings(frmMain &form, const QString &source);

} // namespace rec
