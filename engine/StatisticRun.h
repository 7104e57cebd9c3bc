#pragma once

#include "core/DayTable.h"
#include "engine/RankBlock.h"
#include "engine/ResultRow.h"
#include "engine/WorkerThreads.h"

#include <QChar>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Workers used when the machine has more logical processors.
inline constexpr int kMaxWorkers = 8;

// How a run walks the sets. The rows are the same either way.
enum class SetWalk {
    Auto,     // skip ruled-out subtrees where that pays off (SkippingPays), else visit every set
    Skipping, // always skip the subtrees that bounds rule out
    Full      // visit every set (for comparison and tests)
};

// Whether skipping subtrees makes a run faster (measured on real draws). For
// small sets the bounds rule out too little to pay for themselves: up to k = 4
// always, and at k = 5 for TyLeVeDeu and for the most hit days, whose bounds
// stay weak, and for the fewest hit days over more than 1000 days, where each
// bound costs a pass over long day masks; a plain walk of at most 75 million
// sets takes a fraction of a second to a few seconds anyway.
bool SkippingPays(int k, ResultSlot sortSlot, int sortDirection, int days);

struct RunSettings {
    // Rows the run is asked for, N. With N from 1 to kMaxBufferSize the rows
    // shown are the N best sets of all, whatever the blocks (each of them has
    // fewer than N sets before it, so it is among the first N of its own
    // block); the workers then look for just those together (SubtreeQueue,
    // SharedLimit). 0, or more than a buffer holds: every worker keeps the best
    // kMaxBufferSize sets of its own block, as the full walk always does.
    int resultCount = 0;
    int k = 4;
    int threshold = 1;
    ResultSlot sortSlot = ResultSlot::TongSoNhay; // orders the workers' buffers (read at start)
    int sortDirection = -1;                       // -1 descending, +1 ascending
    int workers = 0; // 0: logical processors, at most 8 (then capped by C(100,k), at least 1)
    QChar decimalSeparator = u'.';
    SetWalk walk = SetWalk::Auto;
};

// The worker count for a run: processors (0: this machine's logical processors)
// capped at 8, then at total, at least 1.
int WorkerCount(int processors, int64_t total);
// Ranks 1..total cut into `workers` contiguous blocks of total / workers ranks,
// the last also taking the remainder.
std::vector<RankBlock> PartitionRanks(int64_t total, int workers);

class BlockWorker;
class HitTables;
class SharedLimit;
class SubtreeQueue;

// One statistics run over a day table: the workers, their buffers, progress, stop
// and the collection of their rows.
class StatisticRun {
public:
    // The table must outlive the run, unchanged. Throws KqxsError for k outside
    // 1..10, an empty table, or counts the engine cannot hold (negative, or a day
    // whose counts add up to more than 255; a real day has 27 prizes).
    StatisticRun(const DayTable& table, RunSettings settings);
    // Requests stop and joins: never leaves threads running.
    ~StatisticRun();
    StatisticRun(const StatisticRun&) = delete;
    StatisticRun& operator=(const StatisticRun&) = delete;

    // Starts the workers and returns at once. onFinished runs exactly once, on a
    // worker thread, after every worker has left its loop (block done or stop
    // requested). A window posts it to its own thread. It must not destroy the run
    // nor wait() for it. Call start once.
    void start(std::function<void()> onFinished = {});
    // Instead of start(), for one search among many (chance histories): runs the
    // workers one after another on the calling thread and returns when they are
    // done or have seen `stop` set. Evaluated sets go to `progress` in whole
    // thousands, not to progress(). No thread is started and onFinished is not
    // used; the run counts as finished afterwards. Call it once.
    void runHere(std::atomic<int64_t>& progress, const std::atomic<bool>& stop);
    // Each worker ends after its current group of sets (at most 100).
    void requestStop();
    // Blocks until all workers have ended and onFinished has returned (needs
    // nothing from the caller's thread).
    void wait();
    bool isFinished() const;
    // Sets evaluated, advanced by each worker in whole thousands (sets skipped by
    // bounds count as evaluated; they are added a million at a time at most).
    int64_t progress() const;
    // C(100, k).
    int64_t total() const;
    int workerCount() const;
    // The workers' blocks; none when they share the work (sharesWork()).
    const std::vector<RankBlock>& blocks() const;
    const RunSettings& settings() const;
    const DayTable& table() const { return m_table; }
    // The workers look for the resultCount best sets of all together.
    bool sharesWork() const { return m_queue != nullptr; }
    // Whether collect() with these values gives the rows the blocks' buffers would
    // give (the per-block rows). Always when the workers kept their blocks' best;
    // when they shared the work, only in the run's own order and for at most
    // resultCount rows: the run has not kept what another choice would show.
    bool answers(ResultSlot sortSlot, int sortDirection, int count) const;
    // Sets one worker has evaluated (exact, not in thousands); read when finished.
    int64_t workerProcessed(int worker) const;
    // Of those, the sets skipped by bounds without being visited.
    int64_t workerSkipped(int worker) const;

    // Merge the buffers in worker order, order by (sortSlot, sortDirection) with
    // ties by rank, cut to count (count <= 0: empty), number slot 0 from 1. Call
    // only when finished. Where the run does not answer these values (see
    // answers), the rows come from the resultCount rows it gathered: the best
    // by its own order among the sets it evaluated.
    std::vector<ResultRow> collect(ResultSlot sortSlot, int sortDirection, int count) const;
    // The sort measure's values (MeasureValue) of the `count` best sets in the
    // run's own order, best first; fewer when the run kept fewer. Nothing is
    // measured or written out: the values are the kept keys. Call only when finished.
    std::vector<int64_t> bestValues(int count) const;
    // Kept rows of one worker, best first by the run's own order, slot 0 the rank.
    std::vector<ResultRow> workerRows(int worker) const;

private:
    const DayTable& m_table;
    RunSettings m_settings;
    std::unique_ptr<HitTables> m_tables;
    int64_t m_total = 0;
    std::vector<RankBlock> m_blocks;
    std::unique_ptr<SubtreeQueue> m_queue;
    std::unique_ptr<SharedLimit> m_sharedLimit;
    std::vector<std::unique_ptr<BlockWorker>> m_workers;
    std::atomic<int64_t> m_progress{0};
    alignas(64) std::atomic<bool> m_stop{false}; // read after every group: not beside m_progress
    WorkerThreads m_threads;                     // last: joined before the rest goes
};
