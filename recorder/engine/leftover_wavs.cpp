#include "recorder/engine/leftover_wavs.h"

#include "framework/log.h"
#include "platform/riff/wav_repair.h"

#include <QDir>

namespace engine {
namespace {

// The header the recorder writes: "fmt " of 16 bytes, 16-bit stereo at 44.1 or 48 kHz, the
// audio from byte 44 on.
bool OwnLayout(const riff::WavSizes &s) {
    return s.wav && s.dataOffset == 44 && s.blockAlign == 4 &&
           (s.bytesPerSecond == 176400 || s.bytesPerSecond == 192000);
}

} // namespace

int RepairLeftoverWavs(const QString &recordingFolder) {
    const QDir folder(recordingFolder);
    int repaired = 0;
    for (const QString &name : folder.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        const riff::WavSizes s = riff::CheckWavSizes(path);
        if (!OwnLayout(s) || s.agrees()) continue;
        const double seconds = double(s.data) / s.bytesPerSecond;
        if (riff::RepairWavSizes(path) == riff::RepairResult::Repaired) {
            ++repaired;
            fw::WriteLog(
                {QStringLiteral("INFO"), QStringLiteral("%1: left unfinished, sizes repaired (%2 s of audio)")
                                             .arg(path)
                                             .arg(seconds, 0, 'f', 1)});
        } else {
            fw::WriteLog({QStringLiteral("ERROR"),
                          QStringLiteral("%1: left unfinished, its sizes could not be repaired").arg(path)});
        }
    }
    return repaired;
}

} // namespace engine
