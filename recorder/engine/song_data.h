#pragma once
// The media-data record and the recorder's copies of it, the name of the current source
// with the INI sections derived from it, and the sources that already have settings.
#include "base/collection.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace engine {

inline const QString kNoStationData = QStringLiteral("NoStationData");
inline const QString kMixerSectionPrefix = QStringLiteral("Mixer");

// One song's media data. A value type: assignment copies all ten fields.
struct STATIONANDSONGDATA {
    QString StationName; // the station; the Media Player source puts the genre here
    QString StationDescr;
    QString Artist;
    QString Song; // the title
    QString Album;
    QString Cover; // address of the cover image
    std::int32_t RemainingTime = 0;
    QString RemainingTimeAsString;
    std::int64_t Size = 0; // length of the kept recording in whole seconds
    QString TempFileName;  // base name of the kept temporary WAV

    // Empties the six texts StationName..Cover and the remaining time; Size and
    // TempFileName stay.
    void Clear();
    // Empties the six texts StationName..Cover only: what a provider does before it reads.
    void ClearTexts();
    bool operator==(const STATIONANDSONGDATA &) const = default;
};

// Source names, each its own key; lookups ignore case. Built from the user INI at start and
// extended by the settings take-over; providers only look names up and count them.
using KnownSourceList = vb::Collection<QString>;

// The media-data globals of the recorder.
struct MediaData {
    STATIONANDSONGDATA LiveSongData;     // last reading of the current source
    STATIONANDSONGDATA RecordedSongData; // the song being recorded
    // Where songs end at cuts: the song that begins at the pending cut, as it was known when
    // the cut was marked; it becomes RecordedSongData when the cut is made.
    std::optional<STATIONANDSONGDATA> SongAfterCut;
    // A cut has just made SongAfterCut the song being recorded: the supervisor takes it as
    // taken over (and asks the exclude list about it).
    bool SongBegunAtCut = false;
    // The kept song waiting for its encoder: its own data, whatever plays meanwhile.
    STATIONANDSONGDATA WaitingSongData;
    STATIONANDSONGDATA PreviousSongData; // LiveSongData before the last poll

    // "NoStationData" while no source is identified, "" when the provider in use lost its
    // source, else the source's name (also its INI section of pause settings).
    QString SourceName;
    // The user INI section of the mixer settings in use: "Mixer" or "Mixer" & SourceName.
    QString MixerSection;
    KnownSourceList KnownSources;

    bool ProvidersEnable = true;  // [Providers] Enable: media data are read and used
    bool MixerAutoUpdate = false; // [Mixer] AutoUpdate: apply a source's saved mixer settings

    // Adds a source unless a name equal but for letter case is already known.
    void AddKnownSource(const QString &name);
    bool IsKnownSource(const QString &name) const { return KnownSources.Exists(name); }
};

// "Mixer" followed by the source name.
inline QString MixerSectionOf(const QString &source) {
    return kMixerSectionPrefix + source;
}

} // namespace engine
