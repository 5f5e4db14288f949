#pragma once
// The two assistants of the recording input. The input search tries the inputs one after the
// other at full volume, listens for sound and asks the user to confirm the first one heard;
// the gain control measures the loudest level at full volume and then lowers the volume in
// ten halving steps until the peaks stay below clipping, or, for a quiet input, sets the
// software gain. Each capture device is its own input here (the device-per-input variant);
// the variant for a device with an input selector is kept for mixers that have one.
//
// Where it differs from the classic assistants: the sound test waits for at least three
// buffers measured after the volume change (at most 1 s: a sound-server stream starts late);
// every input the search tried and the user did not confirm gets its volume and mute back;
// the wait for ten seconds of levels gives up after 12 s, or at once when no device is open.
#include "recorder/engine/capture_state.h"
#include "recorder/engine/level_pause_state.h"
#include "recorder/engine/mixer_settings.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace engine {

// What the assistants need of the program: the responsive wait, a clock, the question to the
// user and the capture device.
class AutoInputHost {
public:
    virtual ~AutoInputHost() = default;
    // Lets events run (capture goes on) for ms milliseconds.
    virtual void WaitWithEvents(int ms) = 0;
    virtual std::int64_t NowMs() = 0;
    // Message 818 with the input's name: true when the user answers Yes.
    virtual bool ConfirmInput(const QString &name) = 0;
    virtual QList<audio::DeviceInfo> Devices() = 0;
    virtual bool OpenWaveIn(int deviceId) = 0;
    virtual void CloseWaveIn() = 0;
    virtual bool DeviceOpen() = 0;
};

class AutoInput {
public:
    static constexpr std::int32_t PeakLimit = 29491; // 0.9 of full scale
    static constexpr std::int32_t PeakAccepted = 31129;
    static constexpr int LevelsWaitLimitMs = 12000;

    // devicePerInput: every capture device has its own mixer (always so on this platform).
    AutoInput(AutoInputHost &host, modMixer &mixer, PauseSettings &settings, LevelState &level,
              CaptureState &capture, bool devicePerInput = true)
        : host_(host), mixer_(mixer), settings_(settings), level_(level), capture_(capture),
          devicePerInput_(devicePerInput) {}

    // The name of the input the user confirmed, "" when none.
    QString AutoSelectInput();
    QString AutoSelectInputVista();
    // True when the level was brought into range.
    bool AutoAdjustGain();
    bool AutoAdjustGainVista();
    // The largest absolute level among the last n + 1 entries of LevelHistory; close markers
    // (-1) skipped.
    std::int32_t RecentPeak(int n) const;

private:
    struct Saved {
        std::int32_t LevelMultiplier;
        int SilenceThreshold;
        bool DetectSilenceByPeak;
        int SilenceAmplitude;
        int LengthOfPause;
    };
    Saved forceSearchSettings();
    void restore(const Saved &s);
    bool soundTest();
    bool waitForLevels();
    bool firstRecordingDestination(audio::Mixer &mixer, audio::MixerLine *line);
    bool adjust(audio::Mixer &mixer, const audio::MixerLine &line);
    std::int32_t control(audio::Mixer &mixer, const audio::MixerLine &line, MixerSettingsMode mode,
                         std::uint32_t type, std::int32_t value = 0) {
        return mixer_.ProcessLineControls(mixer, line, QString(), mode, type, value);
    }

    AutoInputHost &host_;
    modMixer &mixer_;
    PauseSettings &settings_;
    LevelState &level_;
    CaptureState &capture_;
    bool devicePerInput_;
};

} // namespace engine
