#pragma once
// The mixer of an ALSA card, for machines where no sound server runs: the recording
// destination carries the capture volume and switch of the card's main capture element and,
// where the card has one, the enumerated capture source as input selector; each of its
// items is a source line, with its own capture volume when the card has an element of that
// name.
#include "platform/audio/mixer.h"

#include <memory>

namespace audio {

// deviceName: "plughw:card,device"; nullptr when the card's mixer cannot be opened.
std::unique_ptr<Mixer> MakeAlsaMixer(const QString &deviceName, const QString &shownName);

} // namespace audio
