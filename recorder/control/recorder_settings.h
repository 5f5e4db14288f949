#pragma once
// The recorder's settings globals that the engine layers do not hold themselves, with the
// INI key names as field names (the loader fills them, the option controls keep them).
#include <QString>
#include <QStringList>

#include <cstdint>

namespace rec {

struct RecorderSettings {
    QString UserIniFile;  // the user INI every reader and writer uses
    QString FixedIniFile; // the read-only INI of templates and stations

    QString FormPos;                  // [Form] Pos: left;top;width;height in twips
    int FormState = 0;                // [Form] State
    QString QuickButtonsPos;          // [QuickButtons] Pos
    bool QuickButtonsVisible = false; // [QuickButtons] Visible
    bool QuickButtonsOldView = false; // [QuickButtons] OldView
    std::int16_t URLsCurrent = 0;     // [URLs] Current
    std::int32_t StopAfter = 0;       // [Record] StopAfter (countdown of a timed recording)

    bool UseMusicSubfolder = false; // [Options] ...
    QString MusicFolderTemplate;
    QString MusicFileTemplate[2]; // MusicFileTemplate1, MusicFileTemplate2
    bool Normalize = false;
    bool EncodeOffline = false;
    int InfoAfterSilence = 0;
    bool RestartRadioIfSilent = false;
    bool StoreCoverImage = false;
    bool AutoExclude = false;
    bool QuitAfterRecording = false;
    bool DelTemp = false;
    bool DelTempFolder = false;
    std::int16_t Encoder = 0; // 0 WAV 44.1, 1 MP3, 2 Ogg, 3 WMA 44.1, 4 WMA 48, 5 WAV 48
    std::int16_t MP3Quality = 0;
    std::int16_t OggVorbisQuality = 0;
    std::int16_t WMA44Quality = 0;
    std::int16_t WMA48Quality = 0;
    std::int32_t LowTempSpace = 0;  // MB
    std::int32_t LowMusicSpace = 0; // MB
    int EncodeDelay = 0;            // [DoNotChange] EncodeDelay, ms

    // Pause recognition of the current source, besides the engine's own settings.
    std::int32_t QuitAfterSilence = 0; // seconds
    std::int32_t IgnoreShortSongs = 0; // seconds
    std::int32_t EndOfSongTimer = 0;   // seconds
    bool DuplicatePartOfSong = false;
    std::int32_t EndOfSongThreshold[2] = {0, 0}; // ms before and after the change
    std::int16_t PauseDetectionTolerance = 3;    // read per source, no control writes them
    std::int16_t PauseDetectionToleranceAds = 1;
    std::int16_t AllowedPauseAfterEndOfSong = 0;

    // Fixed INI.
    QStringList URLs; // [URLs] values, parallel to the station list
    QString NormalizeCommand;
    QString EncodeCommands[6]; // indexed by Encoder
    QStringList MP3Params, OggVorbisParams, WMA44Params, WMA48Params;

    // Registry dates (day serials).
    double LastUpdateCheck = 0;
    double NextUpdateCheck = 0;
};

} // namespace rec
