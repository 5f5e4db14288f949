#include "recorder/encoding/job_input.h"

#include "framework/log.h"
#include "platform/riff/wav_repair.h"

namespace encoding {
namespace {

void CutTag(QString &value, const char *tag, const QString &file) {
    if (value.size() <= kMaxTagLength) return;
    fw::WriteLog({QStringLiteral("INFO"), QStringLiteral("%1: tag %2 of %3 characters cut to %4")
                                              .arg(file, QLatin1String(tag))
                                              .arg(value.size())
                                              .arg(kMaxTagLength)});
    // A surrogate pair is never split in two.
    int keep = kMaxTagLength;
    if (value.at(keep - 1).isHighSurrogate()) --keep;
    value.truncate(keep);
}

} // namespace

QString PrepareWav(const QString &wavFile) {
    riff::WavSizes s;
    const riff::RepairResult r = riff::RepairWavSizes(wavFile, &s);
    if (r == riff::RepairResult::NotWav || s.bytesPerSecond == 0) return QString();
    if (r == riff::RepairResult::Repaired)
        fw::WriteLog({QStringLiteral("INFO"),
                      QStringLiteral("%1: sizes repaired to the audio the file holds").arg(wavFile)});
    if (r == riff::RepairResult::Failed) {
        fw::WriteLog(
            {QStringLiteral("ERROR"),
             QStringLiteral("%1: its sizes disagree with the file and cannot be repaired").arg(wavFile)});
        return QString();
    }
    return QString::number(double(s.data) / s.bytesPerSecond, 'f', 3);
}

void CutLongTags(SongFields &song, const QString &file) {
    CutTag(song.Station, "IGNR", file);
    CutTag(song.Artist, "IART", file);
    CutTag(song.Album, "IALB", file);
    CutTag(song.Title, "INAM", file);
}

} // namespace encoding
