#pragma once
// The mixers as the recorder counts them: one per capture device, numbered as the device
// list numbers its devices (so the mixer of device id n is mixer n).
#include "platform/audio/capture_devices.h"

#include <functional>
#include <memory>

namespace engine {

class MixerDevices {
public:
    virtual ~MixerDevices() = default;
    virtual int mixerGetNumDevs() = 0;
    // nullptr when the mixer cannot be opened.
    virtual std::unique_ptr<audio::Mixer> mixerOpen(int index) = 0;
};

// The mixers of a device catalogue. listed: the device list in use (the capture side's);
// while it is empty the catalogue is asked for its devices.
class CatalogMixers : public MixerDevices {
public:
    CatalogMixers(audio::DeviceCatalog &catalog, std::function<QList<audio::DeviceInfo>()> listed)
        : catalog_(catalog), listed_(std::move(listed)) {}
    int mixerGetNumDevs() override {
        counted_ = devices();
        return int(counted_.size());
    }
    // Without a capture list the devices as last counted: a walk lists them once.
    std::unique_ptr<audio::Mixer> mixerOpen(int index) override {
        QList<audio::DeviceInfo> d = listed_ ? listed_() : QList<audio::DeviceInfo>();
        if (d.isEmpty()) d = counted_.isEmpty() ? catalog_.List(nullptr) : counted_;
        if (index < 0 || index >= d.size()) return nullptr;
        return catalog_.OpenMixer(d[index]);
    }

private:
    QList<audio::DeviceInfo> devices() {
        QList<audio::DeviceInfo> d = listed_ ? listed_() : QList<audio::DeviceInfo>();
        return d.isEmpty() ? catalog_.List(nullptr) : d;
    }

    audio::DeviceCatalog &catalog_;
    std::function<QList<audio::DeviceInfo>()> listed_;
    QList<audio::DeviceInfo> counted_;
};

} // namespace engine
