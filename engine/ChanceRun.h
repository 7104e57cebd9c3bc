#pragma once

#include "engine/ChanceHistory.h"
#include "engine/ResultRow.h"
#include "engine/StatisticRun.h"
#include "engine/WorkerThreads.h"

#include <QChar>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// The histories to draw and the setting to search them with.
struct ChanceSettings {
    // The run's setting: k, threshold, sort slot and direction, and resultCount,
    // the R rows whose shares are wanted. workers and decimalSeparator are not read.
    RunSettings run;
    int days = 30;       // N, days of a history
    int histories = 100; // M
    uint64_t seed = kDefaultChanceSeed;
    int workers = 0; // 0: logical processors, at most 8 (never more than M)
};

// Rows whose shares chance histories can give: the R of the setting, at most
// what one search keeps (kMaxBufferSize).
int ChanceRowCount(int resultCount);

// How often chance alone produces a list as good as a run's: M chance histories
// (ChanceHistory.h) go through the same search as the run (StatisticRun, one
// search per history, on one thread), and each keeps the R best values of the
// run's measure. Row r's share is the fraction of the histories whose r-th best
// value is at least as good as the run's v_r in the run's order (>= going down,
// <= going up).
//
// The histories are tasks the workers take one by one from a shared counter;
// each worker counts, per row, the histories it finished that reached the row's
// value. Only histories searched to the end count: after a stop the shares are
// those of the histories done. What a history gives depends on its index
// alone, so the counts are the same for any number of workers.
class ChanceRun {
public:
    // observed: v_1, v_2, ... as MeasureValue gives them for the run's sort slot,
    // in the run's order; only the first ChanceRowCount(R) are read. Throws
    // KqxsError for histories or days below 1 and for a setting the search refuses.
    ChanceRun(ChanceSettings settings, std::vector<int64_t> observed);
    // Requests stop and joins.
    ~ChanceRun();
    ChanceRun(const ChanceRun&) = delete;
    ChanceRun& operator=(const ChanceRun&) = delete;

    // Starts the workers; onFinished runs once on a worker thread after all of
    // them have ended (done or stopped). It must not destroy the run. Call once.
    void start(std::function<void()> onFinished = {});
    // Each worker ends inside its current history, after its current group of sets.
    void requestStop();
    // Blocks until every worker has ended and onFinished has returned.
    void wait();
    bool isFinished() const { return m_threads.isFinished(); }
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }

    int histories() const { return m_settings.histories; }
    int workerCount() const { return static_cast<int>(m_workers.size()); }
    // Sets evaluated over all histories, in whole thousands per search; total()
    // is M times C(100, k) (sets skipped by bounds count as evaluated).
    int64_t progress() const { return m_progress.load(std::memory_order_relaxed); }
    int64_t total() const { return m_total; }
    // Histories searched to the end so far.
    int historiesDone() const { return m_done.load(); }

    // Per row, how many finished histories reached the row's value; call only
    // when finished.
    std::vector<int64_t> counts() const;
    // counts() as fractions of the histories done; empty when none is done.
    std::vector<double> shares() const;

private:
    struct Worker {
        std::vector<int64_t> counts; // per row, this worker's histories only
    };
    void work(Worker& worker);

    ChanceSettings m_settings;
    std::vector<int64_t> m_observed;
    int m_rows = 0;
    int64_t m_total = 0;
    std::vector<Worker> m_workers;
    std::atomic<int64_t> m_nextHistory{0};
    std::atomic<int64_t> m_progress{0};
    alignas(64) std::atomic<bool> m_stop{false};
    std::atomic<int> m_done{0};
    WorkerThreads m_threads; // last: joined before the rest goes
};

// A share of `count` histories out of `histories` as the tables write it: per
// cent with two decimals, a half rounded up, and "%": 387 of 500 -> "77.40%".
QString ChanceShareText(int64_t count, int64_t histories, QChar decimalSeparator);

// The value a shown row has for `slot` in MeasureValue's terms: the whole
// numbers as they are, the two ratios as the hundredths their texts show ("."
// or "," before the decimals, a "%" after them allowed). STT and BoLo give
// TongSoNhay, as they order by it.
int64_t RowMeasureValue(const ResultRow& row, ResultSlot slot);
// The values of rows for `slot`, in their order: the observed values of ChanceRun.
std::vector<int64_t> RowMeasureValues(const std::vector<ResultRow>& rows, ResultSlot slot);
