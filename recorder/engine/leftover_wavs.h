#pragma once
// Recordings a killed recorder left behind: at start, every WAV of the recorder's own layout
// in the recording folder whose sizes disagree with what the file holds gets its sizes
// repaired (the audio runs to the file's end) and one log line. The files stay where they
// are, for the offline encoder.
#include <QString>

namespace engine {

// The number of files repaired.
int RepairLeftoverWavs(const QString &recordingFolder);

} // namespace engine
