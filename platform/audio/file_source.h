#pragma once
// The file device: plays a WAV file once like a sound card, then delivers silence.
#include "platform/audio/capture_source.h"
#include "platform/audio/model_mixer.h"
#include "platform/audio/pacer.h"
#include "platform/audio/wav_source_file.h"

#include <memory>

namespace audio {

class FileSource : public CaptureSource {
public:
    // volume: the mixer state applied to the samples (none: untouched).
    explicit FileSource(QString path, Pacing pacing = Pacing::RealTime, const ModelVolume *volume = nullptr)
        : path_(std::move(path)), pacing_(pacing), volume_(volume) {}
    bool open(std::uint32_t rate, QString *error) override;
    int read(std::int16_t *frames, int maxFrames, QString *error) override;
    // A fifth of a second per read: the capture thread wakes 5 times a second.
    int periodFrames() const override { return static_cast<int>(rate_ / WakesPerSecond); }
    void close() override { reader_.reset(); }

private:
    QString path_;
    Pacing pacing_;
    const ModelVolume *volume_;
    std::uint32_t rate_ = 44100;
    std::unique_ptr<WavFrameReader> reader_;
    std::unique_ptr<Pacer> pacer_;
};

} // namespace audio
