#include "platform/audio/file_source.h"

#include <algorithm>

namespace audio {

bool FileSource::open(std::uint32_t rate, QString *error) {
    auto reader = std::make_unique<WavFrameReader>();
    if (!reader->open(path_, error)) return false;
    if (reader->format().rate != rate) {
        if (error)
            *error =
                path_ + QStringLiteral(": plays at %1 Hz, not at %2 Hz").arg(reader->format().rate).arg(rate);
        return false;
    }
    reader_ = std::move(reader);
    rate_ = rate;
    pacer_ = std::make_unique<Pacer>(pacing_, rate);
    return true;
}

int FileSource::read(std::int16_t *frames, int maxFrames, QString *error) {
    if (!reader_) {
        if (error) *error = path_ + QStringLiteral(": not open");
        return -1;
    }
    pacer_->wait(maxFrames);
    const int got = reader_->read(frames, maxFrames);
    ApplyModelVolume(volume_, frames, static_cast<std::size_t>(got) * 2);
    std::fill(frames + static_cast<std::size_t>(got) * 2, frames + static_cast<std::size_t>(maxFrames) * 2,
              0);
    return maxFrames;
}

} // namespace audio
