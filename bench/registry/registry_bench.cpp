// A key of many values in a real hive file (a temporary folder): what one SetValue and one
// QueryValue cost as the key grows. Each call reads, parses and (for writes) rewrites the
// whole hive, as the plug-in and the recorder do from their own processes.
#include "platform/registry/registry.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

const QString Key = QStringLiteral("Software\\Quenlor\\Sonvale\\Bench");

QString valueName(int i) {
    return QStringLiteral("Value%1").arg(i);
}

// A hive whose key holds n values, in its own folder. The key is written in one batch and
// kept for every repetition of the benchmarks: building it value by value would cost far
// more than what is measured.
class Hive {
public:
    static Hive &of(int n) {
        static std::map<int, std::unique_ptr<Hive>> hives;
        std::unique_ptr<Hive> &hive = hives[n];
        if (!hive) hive.reset(new Hive(n));
        hive->use();
        return *hive;
    }

private:
    explicit Hive(int n) {
        use();
        reg::Batch batch(reg::Hive::CurrentUser);
        for (int i = 0; i < n; ++i) batch.SetValue(Key, valueName(i), reg::SzValue(QStringLiteral("text %1").arg(i)));
        if (!batch.Commit()) std::abort();
    }
    void use() { qputenv("SONVALE_REGISTRY_DIR", QFile::encodeName(dir_.path())); }
    QTemporaryDir dir_;
};

void BM_SetValue(benchmark::State &state) {
    const int n = int(state.range(0));
    Hive::of(n);
    int i = 0;
    for (auto _ : state) {
        // Alternate between replacing a value and the same text, so every call rewrites.
        const bool ok = reg::SetValue(reg::Hive::CurrentUser, Key, valueName(i % n),
                                      reg::SzValue(QStringLiteral("new %1").arg(i)));
        benchmark::DoNotOptimize(ok);
        ++i;
    }
    state.counters["values"] = n;
}

void BM_QueryValue(benchmark::State &state) {
    const int n = int(state.range(0));
    Hive::of(n);
    int i = 0;
    for (auto _ : state) {
        auto v = reg::QueryValue(reg::Hive::CurrentUser, Key, valueName(i++ % n));
        benchmark::DoNotOptimize(v);
    }
    state.counters["values"] = n;
}

BENCHMARK(BM_SetValue)->Arg(200)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryValue)->Arg(200)->Arg(6000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
