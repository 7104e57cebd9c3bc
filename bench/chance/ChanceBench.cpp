// 100 chance histories of 30 days searched as a run of 500 rows would be, on
// two workers: wall time and the process's CPU time. The targets: under 1 s
// for k <= 3, under 10 s of CPU for k = 4 whatever the measure and order.
#include "engine/ChanceRun.h"
#include "engine/SetMeasures.h"

#include <benchmark/benchmark.h>

namespace {

// The measures the window orders by (cbbKieuThongKe), by index.
constexpr ResultSlot kSlots[] = {ResultSlot::TongSoNhay, ResultSlot::Win, ResultSlot::TyLeVeDeu,
                                 ResultSlot::DangGan, ResultSlot::ChomGan};

void HundredHistories(benchmark::State& state) {
    ChanceSettings settings;
    settings.run.k = static_cast<int>(state.range(0));
    settings.run.sortSlot = kSlots[state.range(1)];
    settings.run.sortDirection = static_cast<int>(state.range(2));
    settings.run.resultCount = 500;
    settings.days = 30;
    settings.histories = 100;
    settings.workers = 2;
    // The observed values only decide what is counted, not what is searched.
    const std::vector<int64_t> observed(500, 0);
    for (auto _ : state) {
        ChanceRun run(settings, observed);
        run.start();
        run.wait();
        benchmark::DoNotOptimize(run.counts());
    }
    state.SetLabel(std::string(SlotName(settings.run.sortSlot)) +
                   (settings.run.sortDirection < 0 ? " down" : " up"));
    state.counters["histories/s"] = benchmark::Counter(
        100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void SmallSets(benchmark::internal::Benchmark* b) {
    for (int k = 1; k <= 3; ++k)
        for (int slot = 0; slot < 5; ++slot)
            b->Args({k, slot, -1});
}

void FourLo(benchmark::internal::Benchmark* b) {
    for (int slot = 0; slot < 5; ++slot)
        for (const int direction : {-1, 1})
            b->Args({4, slot, direction});
}

} // namespace

BENCHMARK(HundredHistories)
    ->Apply(SmallSets)
    ->Apply(FourLo)
    ->ArgNames({"k", "measure", "dir"})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
