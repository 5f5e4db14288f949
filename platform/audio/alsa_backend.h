#pragma once
// ALSA capture devices, for machines where no sound server runs.
#include "platform/audio/capture_devices.h"

#include <memory>

namespace audio {

// Appends every capture device of every card ("plughw:card,device").
void ListAlsaCaptureDevices(QList<DeviceInfo> *devices);

std::unique_ptr<CaptureSource> MakeAlsaSource(const QString &deviceName);

} // namespace audio
