#pragma once
// The mixer settings: walks every control of every mixer and, by mode, keeps a snapshot of
// their values in memory or puts it back, or saves, loads or deletes the mixer section of the
// current source in the user INI. Keys are "C" and two-digit mixer, destination, (source)
// and control numbers, e.g. C000001 or C00000102; values are the control values as decimal
// text. Also the type-addressed operations the input search and gain control use.
//
// Where it differs from the classic walk: a key missing from the snapshot or an INI value
// that is not a number is skipped instead of ending the walk; a mixer is closed on every path;
// loading a section without control keys opens no mixer, and only values that differ are set;
// the section "Mixer" (no source) also holds the device settings, so there only the control
// keys (and, when resetting, LevelMultiplier) are deleted, never the section.
#include "platform/audio/mixer.h"
#include "recorder/engine/mixer_devices.h"
#include "recorder/engine/song_data.h"

#include <QHash>
#include <QString>
#include <cstdint>

namespace engine {

enum MixerSettingsMode : int {
    MixerTakeSnapshot = 0,
    MixerRestoreSnapshot = 1,
    MixerSaveSection = 2,
    MixerLoadSection = 3,
    MixerSetControl = 4,
    MixerGetControl = 5,
    MixerFindMuxItem = 6,
    MixerGetMuxLine = 7,
    MixerDeleteSection = 8,
};

// "C" and the indices, each with at least two digits.
QString MixerKey(int mixer, int destination, int control);
QString MixerKey(int mixer, int destination, int source, int control);
bool IsMixerKey(const QString &key);

class modMixer {
public:
    // userIniFile and media (MixerSection) are read at every call.
    modMixer(MixerDevices &devices, const QString &userIniFile, const MediaData &media)
        : devices_(devices), userIniFile_(userIniFile), media_(media) {}

    // Modes 0, 1, 2, 3 and 8.
    void ProcessMixerSettings(MixerSettingsMode mode);
    // For modes 4 to 7 the value of the first control of controlType (-1 when the line has
    // none); 0 when the line has no controls or they cannot be read; else -1.
    std::int32_t ProcessLineControls(audio::Mixer &mixer, const audio::MixerLine &line,
                                     const QString &keyPrefix, MixerSettingsMode mode,
                                     std::uint32_t controlType = 0, std::int32_t value = 0);

    // Clamped to the control's bounds; an input selector selects item value.
    static void SetMixerControlValue(audio::Mixer &mixer, const audio::MixerControl &control,
                                     std::int32_t value);
    // 0 on failure; an input selector gives its selected item (cMultipleItems when none is).
    static std::int32_t GetMixerControlValue(audio::Mixer &mixer, const audio::MixerControl &control);
    static std::int32_t FindMuxItem(audio::Mixer &mixer, const audio::MixerControl &control,
                                    std::int32_t lineId);
    static std::int32_t GetMuxItemLineId(audio::Mixer &mixer, const audio::MixerControl &control,
                                         std::int32_t index);

    MixerDevices &devices() { return devices_; }
    const QHash<QString, std::int32_t> &MixerSnapshot() const { return snapshot_; }

private:
    void deleteSection(bool keepLevelMultiplier);
    bool sectionHasControlKeys() const;

    MixerDevices &devices_;
    const QString &userIniFile_;
    const MediaData &media_;
    QHash<QString, std::int32_t> snapshot_;
};

} // namespace engine
