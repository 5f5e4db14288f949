#pragma once
// The mixer of a sound-server source: its volume (all channels scaled together, so the
// balance stays; 65535 is 100 % and never more) and its mute. Sources only, never outputs.
#include "platform/audio/mixer.h"

#include <memory>

namespace audio {

// nullptr when no server answers or it has no source of that name.
std::unique_ptr<Mixer> MakeServerMixer(const QString &sourceName, const QString &shownName,
                                       int timeoutMs = 1500);

} // namespace audio
