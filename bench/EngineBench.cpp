// Sets per second per core of the block kernel and of the plain per-set
// evaluation, for k = 4 and 5, 30 and 365 days, thresholds 1 and 3, every sort
// measure in both directions, and of the group count kernel of long windows
// alone. Days come from the shipped draw history (or the archive in the
// environment variable KQXS_ARCHIVE), random when it cannot be read.
#include "core/ArchiveReader.h"
#include "engine/BlockWorker.h"
#include "engine/GroupHitCounts.h"
#include "engine/HitTables.h"
#include "engine/NumberOrder.h"
#include "engine/SetStatistics.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

namespace {

// Every draw day of the shipped history (or of the archive named by the
// environment variable KQXS_ARCHIVE) as a row of lô counts, oldest first.
std::vector<std::array<int32_t, 100>> LoadArchive() {
    std::vector<std::array<int32_t, 100>> days;
    const QString path = qEnvironmentVariable("KQXS_ARCHIVE", QStringLiteral(KQXS_HISTORY));
    try {
        for (const TKQXSRecord& record : ArchiveReader::readFile(path).records) {
            std::array<int32_t, 100> counts{};
            for (const QString& prize : record.Prizes)
                if (const int lo = TKQXSRecord::LoOfPrize(prize); lo >= 0)
                    ++counts[lo];
            days.push_back(counts);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return days;
}

const std::vector<std::array<int32_t, 100>>& Archive() {
    static const auto archive = [] {
        auto days = LoadArchive();
        std::fprintf(stderr, "days: %s\n",
                     days.empty() ? "random (archive not found)" : "real archive");
        return days;
    }();
    return archive;
}

// The newest `days` days of the archive, or random days.
DayTable Days(int days) {
    const auto& archive = Archive();
    DayTable table;
    if (static_cast<int>(archive.size()) >= days) {
        for (std::size_t i = archive.size() - days; i < archive.size(); ++i)
            table.appendRow(archive[i].data());
        return table;
    }
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> lo(0, 99);
    for (int d = 0; d < days; ++d) {
        std::array<int32_t, 100> counts{};
        for (int p = 0; p < 27; ++p)
            ++counts[lo(rng)];
        table.appendRow(counts.data());
    }
    return table;
}

// A block from the middle of the ranks: all of k = 4, ten million sets of k = 5.
RankBlock BenchBlock(int k) {
    const int64_t total = CalculateCombinations(100, k);
    if (k <= 4)
        return {1, total};
    const int64_t length = 10'000'000;
    const int64_t first = total / 2 - length / 2;
    return {first, first + length - 1};
}

void Kernel(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const int days = static_cast<int>(state.range(1));
    const int threshold = static_cast<int>(state.range(2));
    const ResultSlot slot = *SlotAt(static_cast<int>(state.range(3)));
    const int direction = static_cast<int>(state.range(4));
    const DayTable table = Days(days);
    const HitTables tables(table, threshold);
    const RankBlock block = BenchBlock(k);
    int64_t sets = 0;
    for (auto _ : state) {
        BlockWorker worker(tables, k, slot, direction, block);
        std::atomic<int64_t> progress{0};
        std::atomic<bool> stop{false};
        worker.run(progress, stop);
        sets += worker.processed();
        benchmark::DoNotOptimize(worker.entries().size());
    }
    state.counters["sets/s/core"] =
        benchmark::Counter(static_cast<double>(sets), benchmark::Counter::kIsRate);
}

// The Parts' own per-set design, minus the row texts and the buffer: unrank the
// rank, then one pass over the days as the measures are defined.
void Plain(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const int days = static_cast<int>(state.range(1));
    const int threshold = static_cast<int>(state.range(2));
    const DayTable table = Days(days);
    const int64_t total = CalculateCombinations(100, k);
    int64_t rank = total / 2;
    int64_t sets = 0;
    int positions[kMaxSetSize];
    int lo[kMaxSetSize];
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            CombinationByRank(rank, 100, k, positions);
            for (int j = 0; j < k; ++j)
                lo[j] = kNumberOrder[positions[j]];
            benchmark::DoNotOptimize(EvaluateSet(table, lo, k, threshold));
            if (++rank > total)
                rank = 1;
        }
        sets += 10000;
    }
    state.counters["sets/s/core"] =
        benchmark::Counter(static_cast<double>(sets), benchmark::Counter::kIsRate);
}

// The AVX-512 group count of long windows alone: one group of `lo` sets after
// a prefix of five lô, again and again. A large group over many days reads more
// rows than the first-level cache holds (95 lô of 3000 days at threshold 2).
void GroupCounts(benchmark::State& state) {
    if (!GroupHitCounts::HasAvx512()) {
        state.SkipWithError("no AVX-512 VPOPCNTDQ");
        return;
    }
    const int days = static_cast<int>(state.range(0));
    const int threshold = static_cast<int>(state.range(1));
    const int lo = static_cast<int>(state.range(2));
    const DayTable table = Days(days);
    const HitTables tables(table, threshold);
    std::vector<uint8_t> prefix(static_cast<std::size_t>(tables.paddedDays()), 0);
    for (int position = 0; position < 5; ++position)
        for (int bit = 0; bit < tables.paddedDays(); ++bit)
            prefix[static_cast<std::size_t>(bit)] += tables.counts(position)[bit];
    std::vector<uint64_t> need(static_cast<std::size_t>(tables.levels() + 1) * tables.words());
    tables.needMasks(prefix.data(), need.data());
    std::vector<int32_t> counts(100);
    int64_t sets = 0;
    for (auto _ : state) {
        GroupHitCounts::Avx512(need.data(), tables.atLeast(0), tables.levels(), tables.words(),
                               100 - lo, 99, counts.data());
        benchmark::DoNotOptimize(counts.data());
        sets += lo;
    }
    state.counters["sets/s/core"] =
        benchmark::Counter(static_cast<double>(sets), benchmark::Counter::kIsRate);
}

void KernelArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"k", "days", "T", "slot", "dir"});
    for (int k : {4, 5})
        for (int days : {30, 365})
            for (int threshold : {1, 3})
                for (ResultSlot slot :
                     {ResultSlot::TongSoNhay, ResultSlot::Win, ResultSlot::TyLeVeDeu,
                      ResultSlot::DangGan, ResultSlot::ChomGan})
                    for (int direction : {-1, 1})
                        b->Args({k, days, threshold, SlotIndex(slot), direction});
    // A long window, where a group's hit days are counted at once (AVX-512
    // where the processor has it).
    for (int threshold : {1, 2})
        for (int direction : {-1, 1})
            b->Args({4, 3000, threshold, SlotIndex(ResultSlot::Win), direction});
}

void PlainArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"k", "days", "T"});
    for (int k : {4, 5})
        for (int days : {30, 365})
            for (int threshold : {1, 3})
                b->Args({k, days, threshold});
}

void GroupCountsArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"days", "T", "lo"});
    for (int days : {1000, 3000})
        for (int threshold : {1, 2})
            for (int lo : {16, 40, 95})
                b->Args({days, threshold, lo});
}

} // namespace

BENCHMARK(GroupCounts)->Apply(GroupCountsArgs);
BENCHMARK(Kernel)->Apply(KernelArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain)->Apply(PlainArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
