/*
 * Spreads the walk over all sets of k out of 100 among several workers and turns the sets they
 * keep into result rows. The constructor picks one of two layouts: workers fed from one subtree
 * queue under a shared entry limit, or one fixed block of ranks per worker with a buffer of its
 * own. start() or runHere() then runs the workers, once per object. collect() and bestValues()
 * merge the workers' sorted buffers without taking a lock here, so call them after the run has
 * finished.
 */
#include "engine/StatisticRun.h"

#include "core/KqxsError.h"
#include "engine/BlockWorker.h"
#include "engine/HitTables.h"
#include "engine/NumberOrder.h"
#include "engine/SetStatistics.h"
#include "engine/SharedLimit.h"
#include "engine/SortKeys.h"
#include "engine/SortOrder.h"
#include "engine/SubtreeQueue.h"

#include <algorithm>
#include <thread>

// Clamps the processor count to kMaxWorkers, then to the number of sets, then to at least 1, so 3
// sets on a larger machine get 3 workers.
int WorkerCount(int processors, int64_t total) {
    int64_t w =
        processors > 0 ? processors : static_cast<int64_t>(std::thread::hardware_concurrency());
    w = std::min<int64_t>(w, kMaxWorkers);
    if (w >= total)
        w = total;
    // hardware_concurrency() may return 0 when the count is unknown, and total may be 0; both end
    // as one worker.
    if (w < 1)
        w = 1;
    return static_cast<int>(w);
}

// Blocks are 1-based with both ends included, and the last one takes the remainder: 10 ranks for 3
// workers give 1..3, 4..6 and 7..10. With more workers than ranks q is 0 and all but the last
// block are empty (end = start - 1).
std::vector<RankBlock> PartitionRanks(int64_t total, int workers) {
    std::vector<RankBlock> blocks;
    if (workers < 1)
        return blocks;
    const int64_t q = total / workers;
    const int64_t r = total % workers;
    int64_t start = 1;
    for (int i = 0; i < workers; ++i) {
        const int64_t end = start + q - 1 + (i == workers - 1 ? r : 0);
        blocks.push_back({start, end});
        start = end + 1;
    }
    return blocks;
}

StatisticRun::StatisticRun(const DayTable& table, RunSettings settings)
    : m_table(table), m_settings(settings) {
    if (settings.k < 1 || settings.k > kMaxSetSize)
        throw KqxsError(
            QStringLiteral("set size %1 is outside 1..%2").arg(settings.k).arg(kMaxSetSize));
    // Keys are values multiplied by this direction and answers() compares it directly, so it must
    // be exactly 1 or -1.
    m_settings.sortDirection = settings.sortDirection >= 0 ? 1 : -1;
    // The queue, the largest value and the workers are all built from *m_tables, so it comes
    // first.
    m_tables = std::make_unique<HitTables>(table, settings.threshold);
    m_total = CalculateCombinations(100, settings.k);
    // An explicit worker count is taken as given (within the total); 0 asks for
    // the machine's logical processors, at most eight.
    const int workers =
        settings.workers > 0
            ? static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(settings.workers, m_total)))
            : WorkerCount(0, m_total);
    const bool skip =
        settings.walk == SetWalk::Skipping ||
        (settings.walk == SetWalk::Auto &&
         SkippingPays(settings.k, settings.sortSlot, settings.sortDirection, table.days()));
    // The shared limit holds only if each worker can keep resultCount sets by itself, hence the
    // check against kMaxBufferSize. A full walk, or a count outside 1..kMaxBufferSize, falls
    // through to the fixed blocks.
    if (settings.walk != SetWalk::Full && settings.resultCount > 0 &&
        settings.resultCount <= kMaxBufferSize) {
        const int dir = m_settings.sortDirection;
        const int64_t largest = LargestValue(settings.sortSlot, *m_tables, settings.k);
        m_queue = std::make_unique<SubtreeQueue>(*m_tables, settings.k, settings.sortSlot, dir);
        // Going down the keys are negated values, so they span -largest..0; going up they span
        // 0..largest. Ranks run up to m_total.
        m_sharedLimit =
            std::make_unique<SharedLimit>(dir < 0 ? -largest : 0, dir < 0 ? 0 : largest, m_total);
        // Subtrees the queue hands out are skipped whole by their bound in any
        // case; inside them bounds are used only where they pay, so that no
        // small set runs slower than a walk of every set.
        for (int i = 0; i < workers; ++i)
            m_workers.push_back(std::make_unique<BlockWorker>(
                *m_tables, settings.k, settings.sortSlot, dir, *m_queue, *m_sharedLimit,
                settings.resultCount, skip));
        return;
    }
    // Here no limit is shared: each worker fills a buffer of kMaxBufferSize from its own ranks,
    // and blocks() lists them.
    m_blocks = PartitionRanks(m_total, workers);
    for (const RankBlock& block : m_blocks)
        m_workers.push_back(std::make_unique<BlockWorker>(*m_tables, settings.k, settings.sortSlot,
                                                          m_settings.sortDirection, block,
                                                          kMaxBufferSize, skip));
}

// Below 5 lô skipping never pays and above 5 it always does; only k = 5 depends on the order. By
// Win it pays going up over at most 1000 days, so 1001 days already means a plain walk.
bool SkippingPays(int k, ResultSlot sortSlot, int sortDirection, int days) {
    if (k != 5)
        return k > 5;
    if (sortSlot == ResultSlot::Win)
        return sortDirection > 0 && days <= 1000;
    return sortSlot != ResultSlot::TyLeVeDeu;
}

// The thread function uses this object's workers and atomics, so the threads must be joined before
// the members go. Asking for the stop first keeps the join from waiting for the whole walk.
StatisticRun::~StatisticRun() {
    requestStop();
    m_threads.join();
}

void StatisticRun::start(std::function<void()> onFinished) {
    if (m_threads.started())
        throw KqxsError(QStringLiteral("the run has already been started"));
    m_threads.start(
        static_cast<int>(m_workers.size()),
        [this](int w) { m_workers[static_cast<std::size_t>(w)]->run(m_progress, m_stop); },
        std::move(onFinished));
}

// Runs the workers one after another on the calling thread. It counts into the caller's progress
// and obeys the caller's stop flag, so progress() and requestStop() do not follow such a run.
void StatisticRun::runHere(std::atomic<int64_t>& progress, const std::atomic<bool>& stop) {
    if (m_threads.started() || m_threads.isFinished())
        throw KqxsError(QStringLiteral("the run has already been started"));
    for (auto& worker : m_workers)
        worker->run(progress, stop);
    // Set even when the stop flag cut the run short; the check above reads it to refuse a second
    // run.
    m_threads.markFinished();
}

// Only raises the flag and returns at once; use wait() to know that the workers have ended.
// Relaxed order is enough because the flag publishes no other data.
void StatisticRun::requestStop() {
    m_stop.store(true, std::memory_order_relaxed);
}

void StatisticRun::wait() {
    m_threads.wait();
}

bool StatisticRun::isFinished() const {
    return m_threads.isFinished();
}
int64_t StatisticRun::progress() const {
    return m_progress.load(std::memory_order_relaxed);
}
int64_t StatisticRun::total() const {
    return m_total;
}
int StatisticRun::workerCount() const {
    return static_cast<int>(m_workers.size());
}
// Empty when the workers share the queue, since no ranks are assigned beforehand.
const std::vector<RankBlock>& StatisticRun::blocks() const {
    return m_blocks;
}
// The sort direction in here is already reduced to 1 or -1, whatever the caller passed.
const RunSettings& StatisticRun::settings() const {
    return m_settings;
}

// Tells whether collect() can serve a request without a new run. A run that shared its work has
// only its resultCount best sets in its own order: one made for 100 by Win going down answers 50
// in that order, but not 200, nor going up.
bool StatisticRun::answers(ResultSlot sortSlot, int sortDirection, int count) const {
    if (!sharesWork() || count <= 0)
        return true;
    return sortSlot == m_settings.sortSlot &&
           (sortDirection >= 0 ? 1 : -1) == m_settings.sortDirection &&
           count <= m_settings.resultCount;
}

// Builds up to count rows in the requested order. In the run's own order the sorted buffers are
// merged directly; for another order the kept sets get new keys and are sorted again.
std::vector<ResultRow> StatisticRun::collect(ResultSlot sortSlot, int sortDirection,
                                             int count) const {
    std::vector<ResultRow> rows;
    if (count <= 0)
        return rows;
    const int64_t dir = sortDirection >= 0 ? 1 : -1;
    auto addRow = [&](int64_t rank, const SetMeasures& m) {
        rows.push_back(MakeResultRow(rank, m_settings.k, m, m_settings.decimalSeparator));
        // Numbered after the push, so STT is the row's place in this list starting at 1, not its
        // rank among all sets.
        rows.back().STT = static_cast<int64_t>(rows.size());
    };

    struct Candidate {
        int64_t key;
        int64_t rank;
        const BlockWorker* worker;
    };
    // The workers' sorted buffers merged in the run's own order, up to `limit`.
    auto merge = [this](std::size_t limit, auto&& take) {
        // For each worker, the index of its first entry not yet taken.
        std::vector<std::size_t> next(m_workers.size(), 0);
        for (std::size_t taken = 0; taken < limit; ++taken) {
            const BlockWorker* best = nullptr;
            std::size_t bestIndex = 0;
            for (std::size_t w = 0; w < m_workers.size(); ++w) {
                const auto& entries = m_workers[w]->entries();
                if (next[w] >= entries.size())
                    continue;
                const BlockWorker::Entry& e = entries[next[w]];
                // The smallest key is the best in either direction, and equal keys go to the
                // smaller rank, so the outcome does not depend on which worker found a set.
                if (!best || e.key < best->entries()[next[bestIndex]].key ||
                    (e.key == best->entries()[next[bestIndex]].key &&
                     e.rank < best->entries()[next[bestIndex]].rank)) {
                    best = m_workers[w].get();
                    bestIndex = w;
                }
            }
            // Every buffer is used up, so fewer than limit entries are delivered.
            if (!best)
                return;
            take(best->entries()[next[bestIndex]++], best);
        }
    };

    if (sortSlot == m_settings.sortSlot && dir == m_settings.sortDirection) {
        // Ordered as the workers kept them: merge their sorted buffers and measure
        // only the rows shown. Workers that shared the work gathered resultCount
        // rows between them.
        std::size_t shown = static_cast<std::size_t>(count);
        if (sharesWork())
            shown = std::min(shown, static_cast<std::size_t>(m_settings.resultCount));
        merge(shown, [&](const BlockWorker::Entry& e, const BlockWorker* worker) {
            addRow(e.rank, worker->measure(e.rank));
        });
        return rows;
    }

    // Another order than the workers': every kept set is measured for its key,
    // ordered, and only the rows shown are built. The keys go to pages populated
    // at once (see PopulatedAllocator): up to 400000 of them.
    // TyLeVeDeu orders by the hundredths its text shows, which is what reading
    // the text back as a number gives; the other slots are whole numbers.
    std::size_t kept = 0;
    for (const auto& worker : m_workers)
        kept += worker->entries().size();
    std::vector<Candidate, PopulatedAllocator<Candidate>> merged;
    auto addCandidate = [&](const BlockWorker::Entry& e, const BlockWorker* worker) {
        // The entry's own key belongs to the run's order, so the set is measured again for the
        // requested slot: a value of 12 going down becomes key -12.
        merged.push_back({dir * MeasureValue(worker->measure(e.rank), sortSlot), e.rank, worker});
    };
    if (sharesWork()) {
        // The rows the run gathered: its resultCount best by its own order.
        merged.reserve(std::min(kept, static_cast<std::size_t>(m_settings.resultCount)));
        // Together the buffers may hold more than resultCount sets, and which extra ones depends
        // on how the work fell to the workers. Cutting in the run's order before sorting anew
        // keeps those out.
        merge(static_cast<std::size_t>(m_settings.resultCount), addCandidate);
    } else {
        merged.reserve(kept);
        for (const auto& worker : m_workers)
            for (const BlockWorker::Entry& e : worker->entries())
                addCandidate(e, worker.get());
    }
    // partial_sort is not stable, so the rank has to settle equal keys for a repeatable order.
    auto before = [](const Candidate& a, const Candidate& b) {
        return a.key < b.key || (a.key == b.key && a.rank < b.rank);
    };
    const auto n = std::min<std::size_t>(merged.size(), static_cast<std::size_t>(count));
    std::partial_sort(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(n), merged.end(),
                      before);
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        addRow(merged[i].rank, merged[i].worker->measure(merged[i].rank));
    return rows;
}

// Gives the measure values alone, best first, without measuring any set again. The list is shorter
// than count when the buffers run out.
std::vector<int64_t> StatisticRun::bestValues(int count) const {
    std::vector<int64_t> values;
    if (count <= 0)
        return values;
    const int64_t dir = m_settings.sortDirection;
    // Each worker's entries are ordered already; a merge of the workers' heads.
    std::vector<std::size_t> next(m_workers.size(), 0);
    values.reserve(static_cast<std::size_t>(count));
    while (values.size() < static_cast<std::size_t>(count)) {
        const BlockWorker::Entry* best = nullptr;
        std::size_t bestWorker = 0;
        for (std::size_t w = 0; w < m_workers.size(); ++w) {
            const auto& entries = m_workers[w]->entries();
            if (next[w] >= entries.size())
                continue;
            const BlockWorker::Entry& e = entries[next[w]];
            if (!best || e.key < best->key || (e.key == best->key && e.rank < best->rank)) {
                best = &e;
                bestWorker = w;
            }
        }
        if (!best)
            break;
        // The key is the value times dir, so multiplying by dir again restores it: key -12 going
        // down gives 12.
        values.push_back(best->key * dir);
        ++next[bestWorker];
    }
    return values;
}

// One worker's kept sets in the order kept() returns them, not merged with the others. An index
// outside the workers makes at() throw std::out_of_range, as in the two counters below.
std::vector<ResultRow> StatisticRun::workerRows(int worker) const {
    std::vector<ResultRow> rows;
    for (const KeptSet& set : m_workers.at(static_cast<std::size_t>(worker))->kept())
        rows.push_back(
            MakeResultRow(set.rank, m_settings.k, set.measures, m_settings.decimalSeparator));
    return rows;
}

int64_t StatisticRun::workerProcessed(int worker) const {
    return m_workers.at(static_cast<std::size_t>(worker))->processed();
}

int64_t StatisticRun::workerSkipped(int worker) const {
    return m_workers.at(static_cast<std::size_t>(worker))->skipped();
}
