#pragma once
// The external encoders and whether they are here. A format is offered only when its program
// is found in the program folder, in the encoder folder (the common application-data folder
// followed by the program's name) or on PATH: "sox" resamples to 48 kHz, "lame" encodes
// MP3, "oggenc" Ogg Vorbis, and "ffmpeg" with a WMA encoder the two WMA formats.
#include "platform/process/process.h"
#include "recorder/encoding/encoder_path.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace engine {

struct EncodersPresent {
    QString ssrc;   // the resampler for WAV at 48 kHz ("sox")
    QString lame;   // MP3
    QString oggenc; // Ogg Vorbis
    QString wma;    // WMA at 44.1 and 48 kHz ("ffmpeg" that has a WMA encoder)
    // Full paths; "" = not found.
    bool Wav48() const { return !ssrc.isEmpty(); }
    bool Mp3() const { return !lame.isEmpty(); }
    bool OggVorbis() const { return !oggenc.isEmpty(); }
    bool Wma() const { return !wma.isEmpty(); }
};

using encoding::EncoderFolder; // the common application-data folder followed by "sonvale"
// The first executable file called name in folders, then in the folders of pathVariable
// (":"-separated); "" when there is none.
QString FindProgram(const QString &name, const QStringList &folders, const QString &pathVariable);
EncodersPresent FindEncoders(const QString &programFolder, const QString &encoderFolder,
                             const QString &pathVariable);

// The same search started ahead of its use: ffmpeg takes a while to list its encoders, and the
// start-up does its other steps meanwhile.
class EncoderSearch {
public:
    // background: ffmpeg is asked at the lowest priority from its start (nobody is expected
    // to wait for its answer).
    EncoderSearch(const QString &programFolder, const QString &encoderFolder, const QString &pathVariable,
                  bool background = false);
    ~EncoderSearch(); // an ffmpeg still running is ended
    EncoderSearch(const EncoderSearch &) = delete;
    EncoderSearch &operator=(const EncoderSearch &) = delete;
    // What was found; the first call waits for ffmpeg's answer.
    const EncodersPresent &Result();
    // What the file search found, without waiting: the WMA encoder only once Result() had it.
    const EncodersPresent &Found() const { return found_; }
    // ffmpeg has answered (or there is none to ask): Result() no longer waits.
    bool Done() const;
    // Calls done once ffmpeg has answered (at once when it has), never after context is gone.
    void WhenDone(QObject *context, std::function<void()> done);
    // Nobody waits for the answer: ffmpeg runs at the lowest priority, so that it takes no
    // time from the start of a recording.
    void InBackground();

private:
    EncodersPresent found_;
    QString ffmpeg_;
    std::unique_ptr<QProcess> probe_;
};
// With the running program's folders and PATH.
EncodersPresent FindEncoders();
using encoding::AppendToPath; // shared with the offline encoder
// Whether any of the started encoder jobs still runs.
bool EncoderJobRunning(const QList<proc::JobId> &jobs);

} // namespace engine
