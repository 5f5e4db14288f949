#include "framework/app_globals.h"
#include "recorder/engine/watch_lists.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A list of n entries in a temporary log folder, as AutoExclude writes them.
struct ListFolder {
    explicit ListFolder(int n) {
        fw::app().Paths[fw::LogFilePath] = dir.path();
        QFile f(engine::WatchListSet::ListFile(engine::Exclude));
        if (!f.open(QIODevice::WriteOnly)) return;
        for (int i = 0; i < n; ++i) f.write(QStringLiteral("Artist %1 - Title [#]%1\r\n").arg(i).toUtf8());
    }
    QTemporaryDir dir;
};

void LoadList(benchmark::State &state) {
    const ListFolder folder(int(state.range(0)));
    engine::WatchListSet lists;
    for (auto _ : state) benchmark::DoNotOptimize(lists.LoadWatchList(engine::Exclude));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The time per entry, which stays the same however long the list is.
    state.counters["per_entry"] =
        benchmark::Counter(double(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(LoadList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void MatchSong(benchmark::State &state) {
    const ListFolder folder(int(state.range(0)));
    engine::WatchListSet lists;
    lists.LoadWatchList(engine::Exclude);
    engine::STATIONANDSONGDATA song;
    song.Artist = QStringLiteral("Someone");
    song.Song = QStringLiteral("Not Listed");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            lists.IsSongExcluded(QStringLiteral("%Artist% - %Title%"), song, QStringLiteral("Radio")));
}
BENCHMARK(MatchSong)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
