#pragma once
// What an encoding job checks before it starts: a WAV whose sizes disagree with what the file
// holds is read by what it holds (its sizes are repaired first, as players read it), the
// length of its audio is what the encoded file must reach, and tags longer than the encoders
// and names can take are cut.
#include "recorder/encoding/song_template.h"

#include <QString>

namespace encoding {

// The longest tag value handed to an encoder or a name template, in characters.
inline constexpr int kMaxTagLength = 1023;
// How far the encoded file's length may be from the WAV's before the WAV is kept.
inline constexpr double kLengthTolerance = 0.5;

// Repairs the WAV's sizes when they disagree with the file (logged), and returns the length of
// its audio in seconds as text for the job ("" when it is no WAV: then nothing is deleted).
QString PrepareWav(const QString &wavFile);

// Cuts every value longer than kMaxTagLength, with a log line naming the tag and the file.
void CutLongTags(SongFields &song, const QString &file);

} // namespace encoding
