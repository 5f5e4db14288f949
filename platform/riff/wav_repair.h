#pragma once
// Making a WAV's sizes agree with what the file holds, as players read it: a "data" chunk
// that claims more than the file holds, or that is the file's last chunk inside a RIFF
// size that is plainly wrong (past the end of the file, or short of the data chunk), or
// that claims no audio at all while bytes that are no chunk follow it, gets the audio to
// the file's end. Only the two size fields are written; a file whose sizes
// agree is not touched.
#include <QString>
#include <cstdint>

namespace riff {

// The RIFF size a writer leaves while the file still grows: past any end, so a reader
// goes by the data size, and telling a later start that the file was never closed.
inline constexpr std::uint32_t kOpenRiffSize = 0xFFFFFFFFu;

struct WavSizes {
    bool wav = false;            // a RIFF "WAVE" with a "data" chunk
    std::int64_t dataOffset = 0; // file offset of the first audio byte
    std::uint32_t declaredData = 0;
    std::uint32_t declaredRiff = 0;
    std::uint32_t data = 0; // what the file really holds for the data chunk
    std::uint32_t riff = 0; // the RIFF size that goes with it
    std::uint16_t blockAlign = 0;
    std::uint32_t bytesPerSecond = 0;
    bool agrees() const { return data == declaredData && riff == declaredRiff; }
};

// The sizes a file declares and the ones it should have.
WavSizes CheckWavSizes(const QString &path);

enum class RepairResult { NotWav, Agrees, Repaired, Failed };
// Writes the sizes CheckWavSizes finds when they differ; *sizes gets what was found.
RepairResult RepairWavSizes(const QString &path, WavSizes *sizes = nullptr);

} // namespace riff
