#include "platform/audio/mixer.h"

#include <algorithm>

namespace audio {

namespace {

constexpr std::uint32_t VolumeId = 0;
constexpr std::uint32_t MuteId = 1;

} // namespace

bool DeviceMixer::GetDestination(int destination, MixerLine *line) {
    if (destination != 0 || !line) return false;
    *line = MixerLine{};
    line->dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    line->cControls = 2;
    line->szName = QStringLiteral("Recording");
    return true;
}

bool DeviceMixer::GetLineControls(const MixerLine &line, QList<MixerControl> *controls) {
    if (line.dwLineID != 0 || !controls) return false;
    MixerControl volume;
    volume.dwControlID = VolumeId;
    volume.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    volume.lMaximum = MixerVolumeMax;
    volume.szName = QStringLiteral("Volume");
    MixerControl mute;
    mute.dwControlID = MuteId;
    mute.dwControlType = MIXERCONTROL_CONTROLTYPE_MUTE;
    mute.lMaximum = 1;
    mute.szName = QStringLiteral("Mute");
    *controls = {volume, mute};
    return true;
}

bool DeviceMixer::GetControlDetails(const MixerControl &control, std::vector<std::int32_t> *values) {
    std::int32_t volume = 0;
    bool mute = false;
    if (!values || control.dwControlID > MuteId || !readVolume(&volume, &mute)) return false;
    values->assign(1, control.dwControlID == VolumeId ? std::clamp(volume, 0, MixerVolumeMax) : mute ? 1 : 0);
    return true;
}

bool DeviceMixer::SetControlDetails(const MixerControl &control, const std::vector<std::int32_t> &values) {
    if (values.empty()) return false;
    if (control.dwControlID == VolumeId) return writeVolume(std::clamp(values[0], 0, MixerVolumeMax));
    if (control.dwControlID == MuteId) return writeMute(values[0] != 0);
    return false;
}

} // namespace audio
