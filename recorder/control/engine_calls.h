#pragma once
// The supervisor's engine calls made on the recorder's engine objects.
#include "recorder/engine/audio_writer.h"
#include "recorder/engine/transfer.h"
#include "recorder/engine/watch_lists.h"
#include "recorder/engine/wav_file.h"
#include "recorder/engine/wave_in.h"
#include "recorder/control/recorder_context.h"
#include "recorder/control/supervisor_engine.h"

#include <functional>

namespace rec {

class RecorderEngineCalls : public SupervisorEngine {
public:
    RecorderEngineCalls(const RecorderContext &ctx, engine::WaveIn &waveIn, engine::AudioWriter &writer,
                        engine::WavFile &wav, const engine::WatchListSet &watchLists,
                        engine::Transfer &transfer);

    bool FillInputDevices() override;
    bool WriteAudioBuffers(bool force) override;
    void MarkSongChange() override;
    void CatchUpCapture() override;
    void RestartAtNewest() override;
    bool CloseWavFile() override;
    bool IsWavOpen() const override;
    QString WavFileName() const override;
    void DiscardWavFile() override;
    // The song now playing, named by the song file template as it would be recorded.
    bool IsSongExcluded() override;
    void ExcludedSongOpensNext() override;
    void EncodeFile() override;
    void ResumeAfterDiskFull() override;

    // Told what each EncodeFile handed over (the job to wait for).
    std::function<void(const engine::EncodeResult &)> encoded;

private:
    const RecorderContext &ctx_;
    engine::WaveIn &waveIn_;
    engine::AudioWriter &writer_;
    engine::WavFile &wav_;
    const engine::WatchListSet &watchLists_;
    engine::Transfer &transfer_;
};

} // namespace rec
