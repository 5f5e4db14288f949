#include "recorder/control/engine_calls.h"

namespace rec {

RecorderEngineCalls::RecorderEngineCalls(const RecorderContext &ctx, engine::WaveIn &waveIn,
                                         engine::AudioWriter &writer, engine::WavFile &wav,
                                         const engine::WatchListSet &watchLists, engine::Transfer &transfer)
    : ctx_(ctx), waveIn_(waveIn), writer_(writer), wav_(wav), watchLists_(watchLists), transfer_(transfer) {}

bool RecorderEngineCalls::FillInputDevices() {
    return waveIn_.FillInputDevices();
}
bool RecorderEngineCalls::WriteAudioBuffers(bool force) {
    return writer_.WriteAudioBuffers(force);
}
void RecorderEngineCalls::MarkSongChange() {
    writer_.MarkSongChange();
}
void RecorderEngineCalls::CatchUpCapture() {
    waveIn_.CatchUp();
}
void RecorderEngineCalls::RestartAtNewest() {
    writer_.RestartAtNewest();
}
bool RecorderEngineCalls::CloseWavFile() {
    return wav_.CloseWavFile();
}
bool RecorderEngineCalls::IsWavOpen() const {
    return wav_.IsOpen();
}
QString RecorderEngineCalls::WavFileName() const {
    return wav_.IsOpen() ? wav_.TempWavFile : QString();
}
void RecorderEngineCalls::DiscardWavFile() {
    wav_.DiscardWavFile();
}
bool RecorderEngineCalls::IsSongExcluded() {
    return watchLists_.IsSongExcluded(ctx_.settings.MusicFileTemplate[1], ctx_.media.LiveSongData,
                                      ctx_.media.SourceName);
}
void RecorderEngineCalls::ExcludedSongOpensNext() {
    wav_.NextFileIsCurrentSong();
}
void RecorderEngineCalls::ResumeAfterDiskFull() {
    writer_.ResumeAfterDiskFull(ctx_.level.InPause);
}
void RecorderEngineCalls::EncodeFile() {
    const engine::EncodeResult r = transfer_.EncodeFile();
    if (encoded) encoded(r);
}

} // namespace rec
