#include "recorder/engine/auto_input.h"

#include "base/convert.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

using namespace audio;

constexpr std::int32_t FullVolume = 0xFFFF;
constexpr int SoundTestMs = 200;
constexpr int SoundTestLimitMs = 1000;
constexpr std::uint64_t SoundTestBuffers = 3;

} // namespace

AutoInput::Saved AutoInput::forceSearchSettings() {
    const Saved s{settings_.LevelMultiplier, level_.SilenceThreshold, settings_.DetectSilenceByPeak,
                  settings_.SilenceAmplitude, settings_.LengthOfPause};
    settings_.SilenceAmplitude = 2000;
    level_.SilenceThreshold = 2000;
    settings_.LevelMultiplier = 100;
    settings_.DetectSilenceByPeak = false;
    settings_.LengthOfPause = 200; // 10 s: no pause is found during the test
    return s;
}

void AutoInput::restore(const Saved &s) {
    settings_.LevelMultiplier = s.LevelMultiplier;
    level_.SilenceThreshold = s.SilenceThreshold;
    settings_.DetectSilenceByPeak = s.DetectSilenceByPeak;
    settings_.SilenceAmplitude = s.SilenceAmplitude;
    settings_.LengthOfPause = s.LengthOfPause;
}

bool AutoInput::soundTest() {
    level_.SilentBufferCount = 1;
    const std::uint64_t first = capture_.LevelHistory.Appended();
    const std::int64_t start = host_.NowMs();
    host_.WaitWithEvents(SoundTestMs);
    while (capture_.LevelHistory.Appended() - first < SoundTestBuffers &&
           host_.NowMs() - start < SoundTestLimitMs)
        host_.WaitWithEvents(50);
    return level_.SilentBufferCount == 0;
}

bool AutoInput::firstRecordingDestination(Mixer &mixer, MixerLine *line) {
    for (int d = 0; d < mixer.cDestinations(); ++d)
        if (mixer.GetDestination(d, line) && line->dwComponentType == MIXERLINE_COMPONENTTYPE_DST_WAVEIN)
            return true;
    return false;
}

QString AutoInput::AutoSelectInput() {
    if (devicePerInput_) return AutoSelectInputVista();
    const std::unique_ptr<Mixer> mixer = mixer_.devices().mixerOpen(capture_.InputDeviceId);
    if (!mixer) return QString();
    const Saved saved = forceSearchSettings();
    QString result;
    MixerLine destination;
    if (firstRecordingDestination(*mixer, &destination)) {
        const std::int32_t mute =
            control(*mixer, destination, MixerGetControl, MIXERCONTROL_CONTROLTYPE_MUTE);
        const std::int32_t selected =
            control(*mixer, destination, MixerGetControl, MIXERCONTROL_CONTROLTYPE_MUX);
        control(*mixer, destination, MixerSetControl, MIXERCONTROL_CONTROLTYPE_MUTE, 0);
        control(*mixer, destination, MixerSetControl, MIXERCONTROL_CONTROLTYPE_ONOFF, 1);
        for (int s = 0; s < int(destination.cConnections) && result.isEmpty(); ++s) {
            MixerLine source = destination;
            source.dwSource = std::uint32_t(s);
            if (!mixer->GetSource(int(destination.dwDestination), s, &source)) continue;
            const std::int32_t item = control(*mixer, destination, MixerFindMuxItem,
                                              MIXERCONTROL_CONTROLTYPE_MUX, std::int32_t(source.dwLineID));
            if (item == -1) continue;
            const std::int32_t volume =
                control(*mixer, source, MixerGetControl, MIXERCONTROL_CONTROLTYPE_VOLUME);
            control(*mixer, source, MixerSetControl, MIXERCONTROL_CONTROLTYPE_VOLUME, FullVolume);
            control(*mixer, destination, MixerSetControl, MIXERCONTROL_CONTROLTYPE_MUX, item);
            if (soundTest() && host_.ConfirmInput(source.szName)) {
                result = source.szName;
            } else if (volume != -1) {
                control(*mixer, source, MixerSetControl, MIXERCONTROL_CONTROLTYPE_VOLUME, volume);
            }
        }
        if (result.isEmpty()) {
            if (selected != -1)
                control(*mixer, destination, MixerSetControl, MIXERCONTROL_CONTROLTYPE_MUX, selected);
            if (mute != -1)
                control(*mixer, destination, MixerSetControl, MIXERCONTROL_CONTROLTYPE_MUTE, mute);
        }
    }
    restore(saved);
    return result;
}

QString AutoInput::AutoSelectInputVista() {
    host_.CloseWaveIn();
    const Saved saved = forceSearchSettings();
    QString result;
    const QList<DeviceInfo> devices = host_.Devices();
    for (int id = 0; id < devices.size() && result.isEmpty(); ++id) {
        if ((devices[id].dwFormats & (WAVE_FORMAT_4S16 | WAVE_FORMAT_48S16)) == 0) continue;
        const std::unique_ptr<Mixer> mixer = mixer_.devices().mixerOpen(id);
        if (!mixer) continue;
        if (host_.OpenWaveIn(id)) {
            for (int d = 0; d < mixer->cDestinations() && result.isEmpty(); ++d) {
                MixerLine line;
                if (!mixer->GetDestination(d, &line) ||
                    line.dwComponentType != MIXERLINE_COMPONENTTYPE_DST_WAVEIN)
                    continue;
                const std::int32_t mute =
                    control(*mixer, line, MixerGetControl, MIXERCONTROL_CONTROLTYPE_MUTE);
                const std::int32_t onOff =
                    control(*mixer, line, MixerGetControl, MIXERCONTROL_CONTROLTYPE_ONOFF);
                control(*mixer, line, MixerSetControl, MIXERCONTROL_CONTROLTYPE_MUTE, 0);
                control(*mixer, line, MixerSetControl, MIXERCONTROL_CONTROLTYPE_ONOFF, 1);
                const std::int32_t volume =
                    control(*mixer, line, MixerGetControl, MIXERCONTROL_CONTROLTYPE_VOLUME);
                if (volume != -1) {
                    control(*mixer, line, MixerSetControl, MIXERCONTROL_CONTROLTYPE_VOLUME, FullVolume);
                    if (soundTest() && host_.ConfirmInput(devices[id].szPname)) {
                        result = devices[id].szPname;
                        capture_.InputDeviceId = id;
                        break;
                    }
                    control(*mixer, line, MixerSetControl, MIXERCONTROL_CONTROLTYPE_VOLUME, volume);
                }
                if (onOff != -1)
                    control(*mixer, line, MixerSetControl, MIXERCONTROL_CONTROLTYPE_ONOFF, onOff);
                if (mute != -1) control(*mixer, line, MixerSetControl, MIXERCONTROL_CONTROLTYPE_MUTE, mute);
            }
            host_.CloseWaveIn();
        }
    }
    restore(saved);
    host_.OpenWaveIn(capture_.InputDeviceId);
    return result;
}

bool AutoInput::waitForLevels() {
    const std::int64_t start = host_.NowMs();
    while (capture_.LevelHistory.Count() < LevelHistoryList::Capacity) {
        if (!host_.DeviceOpen() || host_.NowMs() - start >= LevelsWaitLimitMs) return false;
        host_.WaitWithEvents(100);
    }
    return true;
}

bool AutoInput::adjust(Mixer &mixer, const MixerLine &line) {
    settings_.LevelMultiplier = 100;
    control(mixer, line, MixerSetControl, MIXERCONTROL_CONTROLTYPE_VOLUME, FullVolume);
    host_.WaitWithEvents(3300);
    std::int32_t p = RecentPeak(60);
    if (p > PeakLimit) {
        std::int32_t step = FullVolume, v = FullVolume;
        for (int i = 0; i < 10; ++i) {
            step /= 2;
            v = p > PeakLimit ? v - step : v + step;
            control(mixer, line, MixerSetControl, MIXERCONTROL_CONTROLTYPE_VOLUME, v);
            host_.WaitWithEvents(2200);
            p = RecentPeak(40);
        }
        return p <= PeakAccepted;
    }
    if (p == 0) return false; // no signal: nothing to measure
    const auto multiplier = std::int32_t(vb::RoundHalfEven(std::min(32768.0 / p * 90, 1000.0)));
    settings_.LevelMultiplier = multiplier;
    return multiplier < 1000;
}

bool AutoInput::AutoAdjustGain() {
    if (devicePerInput_) return AutoAdjustGainVista();
    if (!waitForLevels()) return false;
    const std::unique_ptr<Mixer> mixer = mixer_.devices().mixerOpen(capture_.InputDeviceId);
    if (!mixer) return false;
    MixerLine destination;
    if (!firstRecordingDestination(*mixer, &destination)) return false;
    const std::int32_t item = control(*mixer, destination, MixerGetControl, MIXERCONTROL_CONTROLTYPE_MUX);
    if (item == -1) return false;
    const std::int32_t lineId =
        control(*mixer, destination, MixerGetMuxLine, MIXERCONTROL_CONTROLTYPE_MUX, item);
    if (lineId == -1) return false;
    for (int s = 0; s < int(destination.cConnections); ++s) {
        MixerLine source = destination;
        if (mixer->GetSource(int(destination.dwDestination), s, &source) &&
            std::int64_t(source.dwLineID) == std::int64_t(lineId))
            return adjust(*mixer, source);
    }
    return false;
}

bool AutoInput::AutoAdjustGainVista() {
    if (!waitForLevels()) return false;
    const std::unique_ptr<Mixer> mixer = mixer_.devices().mixerOpen(capture_.InputDeviceId);
    if (!mixer) return false;
    MixerLine destination;
    if (!firstRecordingDestination(*mixer, &destination)) return false;
    if (control(*mixer, destination, MixerGetControl, MIXERCONTROL_CONTROLTYPE_VOLUME) == -1) return false;
    return adjust(*mixer, destination);
}

std::int32_t AutoInput::RecentPeak(int n) const {
    const LevelHistoryList &h = capture_.LevelHistory;
    std::int32_t peak = 0;
    for (int i = std::max(0, h.Count() - 1 - n); i < h.Count(); ++i) {
        const std::int32_t v = h.Item(i);
        if (v == -1) continue;
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

} // namespace engine
