// The level meter's tick as tmrVU runs it five times a second while the audio tab is shown:
// two channel bars, four new levels scrolled into the histogram and the labels, painted on
// the offscreen platform. "core_percent" is the share of one core the meter takes at five
// ticks per second; the full redraw draws all 200 histogram columns at every tick instead.
#include "framework/forms/picture_box.h"
#include "recorder/ui/level_meter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

void Meter(benchmark::State &state, bool fullRedraw) {
    QWidget page;
    auto *lay = new QHBoxLayout(&page);
    auto *vu = new fw::forms::PictureBox(&page, 20, 84);
    auto *histogram = new fw::forms::PictureBox(&page, 200, 84);
    auto *max = new QLabel(&page);
    auto *min = new QLabel(&page);
    for (QWidget *w : {static_cast<QWidget *>(vu), static_cast<QWidget *>(histogram),
                       static_cast<QWidget *>(max), static_cast<QWidget *>(min)})
        lay->addWidget(w);
    page.show();
    QApplication::processEvents();
    rec::LevelMeter meter(*vu, *histogram, *max, *min);
    engine::LevelHistoryList history;
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> level(0, 32767);
    for (int i = 0; i < 200; ++i) history.Add(level(rng));
    std::int32_t left = 0, right = 0, hMin = 0, hMax = 0;
    bool redraw = true;
    double seconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) history.Add(level(rng));
        left = level(rng);
        right = level(rng);
        redraw = redraw || fullRedraw;
        const auto start = std::chrono::steady_clock::now();
        meter.Tick({left, right, history, 100, redraw, hMin, hMax});
        QApplication::processEvents(); // the repaint of what changed
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["core_percent"] = seconds / double(state.iterations()) * 5 * 100;
}

void BM_MeterTick(benchmark::State &state) {
    Meter(state, false);
}
void BM_MeterFullRedraw(benchmark::State &state) {
    Meter(state, true);
}
BENCHMARK(BM_MeterTick);
BENCHMARK(BM_MeterFullRedraw);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
