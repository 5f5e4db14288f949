#pragma once
// Where pause detection hands every buffer it keeps: in silence mode the temporary WAV file
// writes it and, with endOfSong, closes the song.
#include "recorder/engine/audio_buffer.h"

namespace engine {

class BufferSink {
public:
    virtual ~BufferSink() = default;
    // False only when a file was needed and could not be created (the program then ends).
    virtual bool WriteBufferToWav(const AudioBuffer &buffer, bool endOfSong) = 0;
};

} // namespace engine
