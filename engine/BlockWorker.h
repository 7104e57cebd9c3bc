#pragma once

#include "HitTables.h"
#include "NumberOrder.h"
#include "PopulatedAllocator.h"
#include "RankBlock.h"
#include "SetStatistics.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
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
// The walk enumerates the block in rank order as a tree of prefixes: the per-day
// counts of each prefix level are kept in byte rows (hit masks at threshold 1,
// nothing but totals for TongSoNhay), built on demand for the levels right of
// the position that changed. For a fixed prefix the last position runs over up
// to 100 lô, and each of those sets costs a few word operations on day bit masks
// (HitTables) plus the test of its sort key against the entry limit; only a set
// that passes has its key and rank stored. Because ranks rise during the walk, a
// later set whose key equals the limit never displaces a kept one, so the test is
// strict and needs no rank. The same holds for a whole subtree: with pruning on,
// a prefix whose bounds cannot beat the limit is skipped with all its sets.
//
// The buffer takes passing sets in rank order until it holds twice its capacity,
// then cuts back to the best `capacity` and tightens the limit to the worst kept
// key (when pruning, again after every sixteenth of a buffer). Keys of a small range are cut by
// counting (a histogram finds the limit, one ordered pass keeps the rows, ties at the limit by rank
// for free); wider ones by a linear selection. The measures and texts are worked out only for the
// kept sets that are asked for, after the walk.
class BlockWorker {
public:
    // With prune set, the walk skips every subtree of sets sharing a prefix whose
    // bounds show that none of its sets can enter the buffer (see subtreeClosed);
    // the kept sets are the same as without it.
    BlockWorker(const HitTables& tables, int k, int sortSlot, int sortDirection, RankBlock block,
                int capacity = kMaxBufferSize, bool prune = false);

    // Walks the block until its end or until stop is seen set (checked before the
    // first set and after each group of sets sharing a prefix), then orders the
    // kept sets. progress receives whole thousands of evaluated sets (skipped
    // sets count as evaluated).
    void run(std::atomic<int64_t>& progress, const std::atomic<bool>& stop);

    // The entry limit before the first cut: every set enters. After a cut a set
    // enters when its key is below the worst kept key.
    static constexpr int64_t kOpen = std::numeric_limits<int64_t>::max();

    int64_t processed() const { return m_processed; }
    // Sets skipped by bounds (counted in processed() too).
    int64_t skipped() const { return m_skipped; }
    const RankBlock& block() const { return m_block; }
    int sortSlot() const { return m_sortSlot; }
    int sortDirection() const { return m_sortDirection; }

    // A kept set before measuring: its key (sort value times direction) and rank.
    struct Entry {
        int64_t key;
        int64_t rank;
    };
    using Entries = std::vector<Entry, PopulatedAllocator<Entry>>;
    // Kept sets, best first (key, then rank), once run() has returned.
    const Entries& entries() const { return m_entries; }
    // The measures of a kept set of this block's run.
    SetMeasures measure(int64_t rank) const;
    // Kept sets with their measures, best first.
    std::vector<KeptSet> kept() const;

private:
    template <int Dir, int Words> void dispatchSlot();
    template <class Policy, int Dir, int Words> void walk();
    template <class Policy, int Dir, int Words>
    void scanGroup(int first, int last, int64_t firstRank);
    template <class Policy, int Dir, int Words, int Levels>
    void scan(int first, int last, int64_t firstRank);

    void rebuildLevels(int from, const int* positions);
    void ensureLevels(int upTo, const int* positions);
    void ensureGroup(const int* positions);
    void prefixNeedMasks(int level, uint64_t* out) const;
    void publishProgress();
    void addSkipped(int64_t sets);
    bool subtreeClosed(int level, const int* positions);
    int skipClosedSubtrees(int from, int* positions, int64_t& rank, int64_t& remaining);
    void addProgress(int64_t sets);
    void keep(int64_t key, int64_t rank);
    void tightenLimit();
    void cutToCapacity();
    void cutByCounting();
    void cutBySelection();
    void sortKept();
    SetMeasures measuresFromHits(const uint64_t* hits, int64_t total) const;

    // One-word threshold-1 tables of where `width` miss days in a row begin: for
    // each position, among the days its lô does not appear on (see ByChomGan).
    const uint64_t* missRunStarts(int width);
    // One-word TyLeVeDeu under an entry limit (not kOpen, above 0 going up): by
    // the number of completed miss runs (0..32), the least number of days in
    // them with which a set enters going down, or no longer enters going up.
    const int32_t* gapSumBounds(int64_t limit);

    friend struct ByAnySlot;
    friend struct ByChomGan;
    friend struct ByTyLeVeDeu;

    const HitTables& m_tables;
    int m_k;
    int m_sortSlot;
    int m_sortDirection;
    RankBlock m_block;
    int m_capacity;
    int m_days;
    int m_words;
    int m_levels;

    int64_t m_limit = kOpen;
    Entries m_entries; // up to 2 * capacity
    // Keys run from m_minKey to m_minKey + m_keyCounts.size() - 1 when counting is
    // used; empty otherwise.
    int64_t m_minKey = 0;
    std::vector<int32_t> m_keyCounts; // by key, of the entries in the buffer
    int64_t m_better = 0;             // entries whose key is below m_limit

    std::vector<uint8_t> m_levelCounts; // k levels of paddedDays bytes; level 0 all zero
    std::vector<int64_t> m_levelTotals;
    std::vector<uint64_t> m_need;        // (levels + 1) * words, see HitTables::needMasks
    std::vector<uint64_t> m_hitsScratch; // words
    mutable std::vector<uint64_t> m_runScratch;
    int64_t m_prefixTotal = 0;
    int m_builtLevels = 0;    // levels 0..m_builtLevels hold their prefix's counts
    bool m_needBuilt = false; // m_need and m_prefixTotal match the current group

    bool m_prune = false;
    bool m_needsDays = true; // day counts per prefix level (all slots but TongSoNhay)
    // Threshold 1: a prefix's hit days are the union of its lô's days, so levels
    // hold hit masks instead of day counts.
    bool m_masksOnly = false;
    std::vector<uint64_t> m_levelHits;    // k levels of words
    std::size_t m_cutAt = 0;              // buffer size that triggers a cut
    std::vector<uint64_t> m_boundScratch; // 3 * words
    std::vector<uint64_t> m_needScratch;  // as m_need
    std::vector<uint8_t> m_reachCounts;   // paddedDays
    std::array<uint64_t, 100> m_missRunStarts{};
    int m_missRunWidth = 0; // 0: m_missRunStarts not built
    std::array<int32_t, 33> m_gapSumBounds{};
    int64_t m_gapSumLimit = kOpen; // the limit m_gapSumBounds was built for

    int64_t m_processed = 0;
    int64_t m_skipped = 0;
    int64_t m_reportedThousands = 0;
    std::atomic<int64_t>* m_progress = nullptr;
    const std::atomic<bool>* m_stop = nullptr;
};
