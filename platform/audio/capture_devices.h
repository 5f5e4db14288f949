#pragma once
// The capture devices: a WAV file named by SONVALE_CAPTURE_FILE first, then the sound
// server's sources (the monitors of its outputs, i.e. what the card plays, before the other
// inputs), or the ALSA capture devices when no sound server answers, and last a built-in
// demo programme of songs separated by pauses.
#include "platform/audio/capture_source.h"
#include "platform/audio/mixer.h"
#include "platform/audio/wave_format.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

namespace audio {

enum class DeviceKind { File, Server, Alsa, Demo, Other };

struct DeviceInfo {
    QString szPname;             // the name shown and remembered
    std::uint32_t dwFormats = 0; // WAVE_FORMAT_4S16 and/or WAVE_FORMAT_48S16; 0 = unsuitable
    DeviceKind kind = DeviceKind::Other;
    QString address;      // file path, server source name or ALSA device name
    bool monitor = false; // the sound server's monitor of an output
};

// Something worth logging about the devices (a capture file that cannot be played, ...).
struct DeviceNote {
    bool error = false; // "ERROR" when set, else "INFO"
    QString text;
};

class DeviceCatalog {
public:
    virtual ~DeviceCatalog() = default;
    virtual QList<DeviceInfo> List(QList<DeviceNote> *notes) = 0;
    // A closed source for a listed device; nullptr when the catalogue cannot serve it.
    virtual std::unique_ptr<CaptureSource> Source(const DeviceInfo &device) = 0;
    // The open mixer of a listed device; nullptr when it has none that can be opened.
    virtual std::unique_ptr<Mixer> OpenMixer(const DeviceInfo &device) {
        (void)device;
        return nullptr;
    }
};

// The real devices of this machine.
DeviceCatalog &SystemDevices();

// The names of the built-in devices.
QString DemoDeviceName();
QString FileDeviceName(const QString &path);
inline constexpr const char *CaptureFileVariable = "SONVALE_CAPTURE_FILE";

} // namespace audio
