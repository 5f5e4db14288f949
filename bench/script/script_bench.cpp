// Interpreter speed on the workload of workload.vbs (loops, string building, function
// calls, array work). The counter "ops" is the rate of script operations.
#include "platform/script/script_control.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// Operations in one Work(1): loop iterations, appended characters, Fib calls, element
// writes and reads.
constexpr double kOpsPerRun = 200000 + 20000 + 8361 + 2 * 5 * 10001;

QString workload() {
    QFile f(QStringLiteral(SCRIPT_BENCH_DIR "/workload.vbs"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

void BM_ScriptWorkload(benchmark::State &state) {
    script::ScriptControl sc;
    sc.setTimeout(-1);
    if (!sc.addCode(workload())) {
        state.SkipWithError(sc.error().description.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        auto v = sc.run(QStringLiteral("Work"), {script::Value::fromInt(1)});
        if (!v) {
            state.SkipWithError(sc.error().description.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(v);
    }
    state.counters["ops"] =
        benchmark::Counter(kOpsPerRun * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptWorkload)->Unit(benchmark::kMillisecond);

void BM_ScriptEvalExpression(benchmark::State &state) {
    script::ScriptControl sc;
    for (auto _ : state) {
        auto v = sc.eval(QStringLiteral("Len(Replace(\"a-b-c\", \"-\", \"\")) * 2 + 1"));
        benchmark::DoNotOptimize(v);
    }
    state.counters["ops"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptEvalExpression);

} // namespace

BENCHMARK_MAIN();
