#pragma once
// The first temporary-file error of the run, shown and logged when the program ends.
#include <QString>

namespace engine {

// Error numbers (message numbers of the language file).
inline constexpr int kWavCreateError = 903; // the file cannot be created or its header written
inline constexpr int kWavCloseError = 904;  // seeking, ascending or writing the tags failed
inline constexpr int kWavWriteError = 905;  // writing audio failed
// The disk is full: the song so far is kept in the file named, or (not being recorded)
// there is nothing to keep.
inline constexpr int kDiskFullSongKept = 910;
inline constexpr int kDiskFullNothingKept = 911;

struct DeferredErrorState {
    int DeferredError = 0;     // 0 = none
    int DeferredErrorCode = 0; // the code of the call that failed with that error
    QString DeferredErrorFile;
    QString DeferredErrorSpace; // the free space left, with its unit, for the disk-full messages

    // Keeps only the first error: later ones change nothing.
    void Remember(int error, int code, const QString &file, const QString &space = {}) {
        if (DeferredError != 0) return;
        DeferredError = error;
        DeferredErrorCode = code;
        DeferredErrorFile = file;
        DeferredErrorSpace = space;
    }
};

} // namespace engine
