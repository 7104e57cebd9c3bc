#pragma once

#include "engine/BoundPayoff.h"
#include "engine/GroupHitCounts.h"
#include "engine/HitTables.h"
#include "engine/KeptSets.h"
#include "engine/NumberOrder.h"
#include "engine/PrefixCounts.h"
#include "engine/RankBlock.h"
#include "engine/ResultSlot.h"
#include "engine/SetMeasures.h"
#include "engine/SharedLimit.h"
#include "engine/SortKeys.h"
#include "engine/SubtreeBounds.h"
#include "engine/SubtreeQueue.h"

#include <atomic>
#include <cstdint>
#include <vector>

// A set a worker kept: its rank and its measures.
struct KeptSet {
    int64_t rank = 0;
    SetMeasures measures;
    bool operator==(const KeptSet&) const = default;
};

// Walks one contiguous rank block and keeps the `capacity` sets that come first
// in the order (sortSlot value times sortDirection ascending, then rank).
//
// The kept sets are exactly those of the plain definition: every set of the
// block measured by EvaluateSet (SetStatistics.h) and ordered by the row
// comparer. The tests hold the kernel to that on random and real day tables.
//
// The walk enumerates the block in rank order as a tree of prefixes: the per-day
// counts of each prefix level are kept in PrefixCounts, built on demand for the
// levels right of the position that changed. For a fixed prefix the last
// position runs over up to 100 lô, and each of those sets costs a few word
// operations on day bit masks (HitTables, BitRuns) plus the test of its sort key
// against the entry limit (SortKeys); only a set that passes has its key and
// rank stored (KeptSets). With pruning on, a prefix whose bounds (SubtreeBounds)
// cannot beat the limit is skipped with all its sets. The measures and texts are
// worked out only for the kept sets that are asked for, after the walk.
//
// A worker of a run that looks for the N best sets of all (N at most the buffer
// size) walks no fixed block: it takes subtrees from a queue it shares with the
// other workers (SubtreeQueue), keeps its N best and enters only sets that beat
// both its own limit and the limit the workers share (SharedLimit). Its kept
// sets are then not those of a block; the N best of all are among the kept sets
// of all workers together.
class alignas(64) BlockWorker {
public:
    // With prune set, the walk skips every subtree of sets sharing a prefix whose
    // bounds show that none of its sets can enter the buffer; the kept sets are
    // the same as without it.
    BlockWorker(const HitTables& tables, int k, ResultSlot sortSlot, int sortDirection,
                RankBlock block, int capacity = kMaxBufferSize, bool prune = false);
    // A worker that walks the subtrees of a shared queue and keeps the `capacity`
    // best sets it finds; both must outlive it. prune as above.
    BlockWorker(const HitTables& tables, int k, ResultSlot sortSlot, int sortDirection,
                SubtreeQueue& queue, SharedLimit& limit, int capacity, bool prune);

    // Walks the block (or the subtrees it takes from the queue) until its end or
    // until stop is seen set (checked before the first set and after each group
    // of sets sharing a prefix), then orders the kept sets. progress receives
    // whole thousands of evaluated sets (skipped sets count as evaluated).
    void run(std::atomic<int64_t>& progress, const std::atomic<bool>& stop);

    int64_t processed() const { return m_processed; }
    // Sets skipped by bounds (counted in processed() too).
    int64_t skipped() const { return m_skipped; }
    ResultSlot sortSlot() const { return m_sortSlot; }
    int sortDirection() const { return m_sortDirection; }

    // A kept set before measuring: its key (sort value times direction) and rank.
    using Entry = KeptSets::Entry;
    using Entries = KeptSets::Entries;
    // Kept sets, best first (key, then rank), once run() has returned.
    const Entries& entries() const { return m_kept.entries(); }
    // The measures of a kept set of this block's run.
    SetMeasures measure(int64_t rank) const;
    // Kept sets with their measures, best first.
    std::vector<KeptSet> kept() const;

private:
    BlockWorker(const HitTables& tables, int k, ResultSlot sortSlot, int sortDirection,
                RankBlock block, int capacity, bool prune, SubtreeQueue* queue,
                SharedLimit* shared);

    template <int Dir, int Words> void walkBySortKey();
    template <class Policy, int Dir, int Words> void walkQueue();
    template <class Policy, int Dir, int Words> void walk();
    template <class Policy, int Dir, int Words>
    void scanGroup(int first, int last, int64_t firstRank);
    template <class Policy, int Dir, int Words, int Levels>
    void scan(int first, int last, int64_t firstRank);

    // p[from] changed: the prefix levels above it and the group's masks are stale.
    void prefixChanged(int from);
    void ensureGroup(const int* p);
    bool skipClosedSubtrees(int from, int* p, int64_t& rank, int64_t& remaining);
    // Keeps the sets the bounds listed for the subtree p[0..level].
    void keepListed(int level, const int* p);
    void addProgress(int64_t sets);
    void addSkipped(int64_t sets);
    void publishProgress();
    // The limit a set must beat: this worker's, or the shared one when better.
    KeptSets::Limit entryLimit() const {
        const KeptSets::Limit own = m_kept.entryLimit();
        if (!m_shared)
            return own;
        const KeptSets::Limit shared = m_shared->load();
        return shared < own ? shared : own;
    }

    const HitTables& m_tables;
    int m_k;
    ResultSlot m_sortSlot;
    int m_sortDirection;
    RankBlock m_block; // the ranks being walked: the block, or the subtree taken
    SubtreeQueue* m_queue = nullptr;
    SharedLimit* m_shared = nullptr;
    int m_days;
    int m_words;
    int m_levels;
    bool m_prune;
    // Day counts per prefix level (all slots but TongSoNhay, a sum of totals).
    bool m_needsDays;
    int64_t m_largestKey; // no set has a larger key

    KeptSets m_kept;
    PrefixCounts m_prefix;
    SubtreeBounds m_bounds;
    BoundPayoff m_payoff; // which levels' bound tests pay
    SubtreeBounds::Listed m_listed;
    bool m_lists = false; // a queue's worker whose bounds may list subtrees
    KeyTestTables m_keyTables;

    // The group being scanned: the last lô's hit test masks of its prefix
    // (levels + 1) * words, see HitTables::needMasks) and the prefix total.
    std::vector<uint64_t> m_need;
    int64_t m_prefixTotal = 0;
    bool m_needBuilt = false;            // m_need and m_prefixTotal match the current group
    std::vector<uint64_t> m_hitsScratch; // words
    std::vector<uint64_t> m_runScratch;  // 3 * words

    int64_t m_processed = 0;
    int64_t m_skipped = 0;
    int64_t m_reportedThousands = 0;
    std::atomic<int64_t>* m_progress = nullptr;
    const std::atomic<bool>* m_stop = nullptr;

    // Counts a whole ByWin group at once where that pays (null: set by set),
    // into m_counted by position - first.
    GroupHitCounts::Kernel m_groupCounts = nullptr;
    // A group whose prefix level is not built takes its need masks from the
    // level below (wide tables with day counts).
    bool m_wideGroups = false;
    // There, the need masks of the level below the groups' (empty when the
    // tables cannot add masks), and whether they hold its current prefix.
    std::vector<uint64_t> m_parentNeed;
    bool m_parentNeedBuilt = false;
    std::vector<int32_t> m_counted;
};
