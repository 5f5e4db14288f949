#pragma once
// The sound server's sources through libpulse (the PipeWire pulse server answers too).
#include "platform/audio/capture_devices.h"

#include <memory>

namespace audio {

// Appends the server's sources, the monitors of its outputs first; false when no server
// answers (quickly: the server is never started on demand).
bool ListServerSources(QList<DeviceInfo> *devices, int timeoutMs = 1500);

std::unique_ptr<CaptureSource> MakeServerSource(const QString &sourceName);

} // namespace audio
