#include "recorder/engine/song_data.h"

namespace engine {

void STATIONANDSONGDATA::ClearTexts() {
    StationName.clear();
    StationDescr.clear();
    Artist.clear();
    Song.clear();
    Album.clear();
    Cover.clear();
}

void STATIONANDSONGDATA::Clear() {
    ClearTexts();
    RemainingTime = 0;
    RemainingTimeAsString.clear();
}

void MediaData::AddKnownSource(const QString &name) {
    if (!KnownSources.Exists(name)) KnownSources.Add(name, name);
}

} // namespace engine
