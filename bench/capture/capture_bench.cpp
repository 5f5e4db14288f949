// One hour of the demo device's programme (72,000 slots of 1/20 s) through the software gain,
// level measurement, pause detection and the ring append, in memory. Reports "realtime":
// seconds of audio handled per second of CPU.
#include "platform/audio/demo_programme.h"
#include "recorder/engine/level_pause.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

class CountingSink : public engine::BufferSink {
public:
    bool WriteBufferToWav(const engine::AudioBuffer &b, bool endOfSong) override {
        bytes += b.bytesRecorded();
        songs += endOfSong ? 1 : 0;
        return true;
    }
    std::uint64_t bytes = 0;
    int songs = 0;
};

constexpr int SlotsPerHour = 72000;
// Two seconds rendered at a time, outside the timing: the timed pass finds its buffers in the
// cache, as the recorder finds a capture slot the device has just filled. (A minute at a time
// measured the memory's speed more than the code's.)
constexpr int Batch = 40;

void BM_CaptureHour(benchmark::State &state) {
    const bool ring = state.range(0) != 0;
    engine::CaptureState capture;
    capture.AudioRing.assign(400, engine::AudioBuffer{});
    for (auto &b : capture.AudioRing) b.resizeFrames(capture.bufferFrames());
    capture.LevelRing.assign(400, 0);
    engine::PauseSettings settings;
    settings.LevelMultiplier = 150;
    settings.EndOfSongDetection = ring ? 1 : 0;
    engine::LevelState levelState;
    levelState.PauseDetectionMode = engine::PauseDetect;
    CountingSink sink;
    engine::LevelPause levels(capture, settings, levelState, sink);

    std::vector<engine::AudioBuffer> batch(Batch);
    for (auto &b : batch) {
        b.resizeFrames(capture.bufferFrames());
        b.header.dwBytesRecorded = capture.bufferBytes();
    }
    for (auto _ : state) {
        audio::DemoProgramme programme(1);
        for (int done = 0; done < SlotsPerHour; done += Batch) {
            state.PauseTiming();
            for (auto &b : batch) programme.render(b.samples.data(), b.frames());
            state.ResumeTiming();
            for (auto &b : batch) benchmark::DoNotOptimize(levels.ProcessAudioBuffer(b));
        }
    }
    state.counters["realtime"] =
        benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["songs"] = sink.songs / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_CaptureHour)->ArgName("ring")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
