#pragma once
// The mixer model the recorder sees: one mixer per capture device, in the device list's
// order. A mixer has destination lines, each with its source lines; every line carries
// controls with a type, bounds and (for an input selector) items. Every capture device here
// is its own input, so the backends offer one recording destination with a VOLUME control
// (0..65535, 65535 = 100 %) and a MUTE control, and an input selector where the hardware
// has one. A mixer is open while its object lives.
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

namespace audio {

inline constexpr std::uint32_t MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7;
inline constexpr std::uint32_t MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x1002;
inline constexpr std::uint32_t MIXERCONTROL_CONTROLTYPE_ONOFF = 0x20010001;
inline constexpr std::uint32_t MIXERCONTROL_CONTROLTYPE_MUTE = 0x20010002;
inline constexpr std::uint32_t MIXERCONTROL_CONTROLTYPE_MUX = 0x70010001;
inline constexpr std::uint32_t MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;
inline constexpr std::uint32_t MIXERCONTROL_CONTROLF_MULTIPLE = 2;
inline constexpr std::int32_t MixerVolumeMax = 0xFFFF;

struct MixerLine {
    std::uint32_t dwDestination = 0;
    std::uint32_t dwSource = 0;
    std::uint32_t dwLineID = 0;
    std::uint32_t dwComponentType = 0;
    std::uint32_t cConnections = 0; // source lines of a destination
    std::uint32_t cControls = 0;
    QString szName;
};

struct MixerControl {
    std::uint32_t dwControlID = 0;
    std::uint32_t dwControlType = 0;
    std::uint32_t fdwControl = 0;     // MIXERCONTROL_CONTROLF_MULTIPLE for an input selector
    std::uint32_t cMultipleItems = 0; // items of an input selector
    std::int32_t lMinimum = 0;
    std::int32_t lMaximum = 0;
    QString szName;
    bool multiple() const { return (fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) != 0; }
};

// One item of an input selector: the line it stands for and its name.
struct MixerListText {
    std::uint32_t dwParam1 = 0;
    QString szName;
};

class Mixer {
public:
    virtual ~Mixer() = default; // closes the mixer
    virtual QString szPname() const = 0;
    virtual int cDestinations() const = 0;
    virtual bool GetDestination(int destination, MixerLine *line) = 0;
    virtual bool GetSource(int destination, int source, MixerLine *line) = 0;
    virtual bool GetLineControls(const MixerLine &line, QList<MixerControl> *controls) = 0;
    // One value per item for an input selector (1 = selected), else exactly one value.
    virtual bool GetControlDetails(const MixerControl &control, std::vector<std::int32_t> *values) = 0;
    virtual bool SetControlDetails(const MixerControl &control, const std::vector<std::int32_t> &values) = 0;
    virtual bool GetListText(const MixerControl &control, QList<MixerListText> *items) {
        (void)control;
        (void)items;
        return false;
    }
};

// A capture device's own mixer: one recording destination with VOLUME and MUTE and no source
// lines. Subclasses read and write the device's volume (0..65535) and mute.
class DeviceMixer : public Mixer {
public:
    explicit DeviceMixer(QString name) : name_(std::move(name)) {}
    QString szPname() const override { return name_; }
    int cDestinations() const override { return 1; }
    bool GetDestination(int destination, MixerLine *line) override;
    bool GetSource(int, int, MixerLine *) override { return false; }
    bool GetLineControls(const MixerLine &line, QList<MixerControl> *controls) override;
    bool GetControlDetails(const MixerControl &control, std::vector<std::int32_t> *values) override;
    bool SetControlDetails(const MixerControl &control, const std::vector<std::int32_t> &values) override;

protected:
    virtual bool readVolume(std::int32_t *volume, bool *mute) = 0;
    virtual bool writeVolume(std::int32_t volume) = 0;
    virtual bool writeMute(bool mute) = 0;

private:
    QString name_;
};

} // namespace audio
