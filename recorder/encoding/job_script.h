#pragma once
// The /bin/sh script of one song's encoding: the normalizer and encoder commands filled from
// the fixed INI's templates, then, only when every command exited 0, the output exists and its
// length is the WAV's within half a second, the deletion of the temporary WAV and its cover.
// A song that fails leaves no output behind: what its encoder wrote is removed (a file that
// was there before the song began is never touched).
// Every outside value (paths, tags, the log file, the length) reaches the script as a
// positional parameter, never as shell text; only the fixed INI's quality text is pasted where
// %5 stands.
#include "recorder/encoding/encoder_templates.h"

#include <QString>
#include <QStringList>

namespace encoding {

// Positional parameters of a song's script. The encoder template's %1..%8 are parameters
// 1..8 (%5 is pasted as text); the normalize template's %3 and %4 are 9 and 10; 11 is the
// file the encoder must leave behind ("" when the template does not tell); 12 the seconds of
// audio the WAV holds ("" when unknown: the output is then never taken as whole); 13 the WAV
// as its file is spelled, which a template's "%1.wav" (any letter case) stands for.
enum JobParam {
    TempBase = 1,
    DestBase,
    Artist,
    Title,
    Quality,
    Station,
    EncodeLog,
    Album,
    Counter,
    Folder,
    Output,
    Length,
    Wav
};
inline constexpr int kJobParamCount = 13;
// The exit code of a song whose commands succeeded but left no output.
inline constexpr int kNoOutputExit = 70;
// The exit code of a song whose output is not as long as its WAV.
inline constexpr int kShortOutputExit = 71;

struct SongValues {
    QString tempBase; // the WAV (and its ".jpg" cover) without extension
    QString destBase; // the finished song without extension
    QString artist, title, quality, station, encodeLog, album;
    QString counter; // the normalizer's %3
    QString folder;  // the normalizer's %4
    QString output;  // the file the encoder writes, "" when unknown
    QString length;  // seconds of audio in the WAV (PrepareWav)
    QString wav;     // the WAV itself; "" = tempBase + ".wav"
    // The positional parameters 1..13 in order.
    QStringList Parameters() const;
};

// The script of one song. It ends with "exit": run on its own it is the whole job, inside a
// subshell it is one song of a longer job. quality: what %5 becomes (QualityText).
QString SongScript(const EncoderTemplates &t, int format, const QString &quality, bool normalize,
                   bool outputKnown, bool delTemp);

} // namespace encoding
