#include "recorder/ui/engine_port.h"

#include "platform/process/process.h"
#include "platform/shell/folders.h"
#include "recorder/engine/encoders_present.h"

#include <QCoreApplication>
#include <QProcess>

namespace rec {

EnginePort::EnginePort() = default;
EnginePort::~EnginePort() = default;

void EnginePort::StartEncoderSearch(bool background) {
    if (!encoders_)
        encoders_ = std::make_unique<engine::EncoderSearch>(shell::ProgramFolder(), engine::EncoderFolder(),
                                                            qEnvironmentVariable("PATH"), background);
}

namespace {

bool IsWma(int format) {
    return format == WMA44 || format == WMA48;
}

} // namespace

bool EnginePort::EncoderPresent(int format) {
    StartEncoderSearch();
    // Only the WMA encoder is known from ffmpeg's answer; the others from their files.
    const engine::EncodersPresent &found = IsWma(format) ? encoders_->Result() : encoders_->Found();
    switch (format) {
    case WAV44:
        return true;
    case WAV48:
        return found.Wav48();
    case MP3:
        return found.Mp3();
    case OggVorbis:
        return found.OggVorbis();
    case WMA44:
    case WMA48:
        return found.Wma();
    default:
        return false;
    }
}

void EnginePort::WhenEncoderKnown(int format, QObject *context, std::function<void(bool)> done) {
    if (IsWma(format) && encoders_ && !encoders_->Done()) {
        encoders_->WhenDone(context, [this, format, done] { done(EncoderPresent(format)); });
        return;
    }
    done(EncoderPresent(format));
}

void EnginePort::EncoderSearchInBackground() {
    if (encoders_) encoders_->InBackground();
}

int EnginePort::StartProgram(const QString &file, const QString &parameters, const QString &folder) {
    proc::StartOptions opt;
    opt.workingFolder = folder;
    opt.belowNormalPriority = false;
    int code = proc::FileNotFound;
    const proc::JobId id = proc::Start(file, QProcess::splitCommand(parameters), opt, &code);
    return id != 0 ? proc::Started : code;
}

void EnginePort::EndProcess(int exitCode) {
    QCoreApplication::exit(exitCode);
    // Asked before the event loop runs (inside the window's load), the exit above is lost:
    // the loop takes this one as soon as it starts.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

} // namespace rec
